# The search road: object store, browsing model, favourites, recent searches,
# index query and search service.
brindlequay_test(test_object_store SOURCES ObjectStoreTest.cpp
                 LIBS bq_core SQLite::SQLite3)
brindlequay_test(test_browser_model SOURCES BrowserModelTest.cpp LIBS bq_core SQLite::SQLite3)
brindlequay_test(test_recent_search SOURCES RecentSearchTest.cpp LIBS bq_core)
brindlequay_test(test_file_system_query SOURCES FileSystemQueryTest.cpp LIBS bq_core)
brindlequay_test(test_search_service SOURCES SearchServiceTest.cpp LIBS bq_core)
brindlequay_test(test_typed_path_lookup SOURCES TypedPathLookupTest.cpp LIBS bq_core)
brindlequay_test(test_read_only_store SOURCES ReadOnlyStoreTest.cpp LIBS bq_core)
