brindlequay_test(test_content_type SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContentTypeTest.cpp LIBS bq_platform)
brindlequay_test(test_natural_order SOURCES ${CMAKE_CURRENT_LIST_DIR}/NaturalOrderTest.cpp LIBS bq_platform)
brindlequay_test(test_sqlite SOURCES ${CMAKE_CURRENT_LIST_DIR}/SqliteTest.cpp LIBS bq_platform SQLite::SQLite3)
