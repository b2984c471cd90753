# The search road: object store, browsing model, favourites, recent searches,
# index query and search service.
brindlequay_test(test_object_store SOURCES object_store_test.cpp
                 LIBS bq_core SQLite::SQLite3)
brindlequay_test(test_browser_model SOURCES browser_model_test.cpp LIBS bq_core SQLite::SQLite3)
brindlequay_test(test_recent_search SOURCES recent_search_test.cpp LIBS bq_core)
brindlequay_test(test_file_system_query SOURCES file_system_query_test.cpp LIBS bq_core)
brindlequay_test(test_search_service SOURCES search_service_test.cpp LIBS bq_core)
