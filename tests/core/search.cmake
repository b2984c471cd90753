# The search road: object store, browsing model, favourites, recent searches,
# index query and search service.
brindlequay_test(object_store_test SOURCES object_store_test.cpp
                 LIBS bq_core SQLite::SQLite3)
brindlequay_test(browser_model_test SOURCES browser_model_test.cpp LIBS bq_core SQLite::SQLite3)
brindlequay_test(recent_search_test SOURCES recent_search_test.cpp LIBS bq_core)
brindlequay_test(file_system_query_test SOURCES file_system_query_test.cpp LIBS bq_core)
brindlequay_test(search_service_test SOURCES search_service_test.cpp LIBS bq_core)
