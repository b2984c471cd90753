brindlequay_test(test_content_type SOURCES ${CMAKE_CURRENT_LIST_DIR}/ContentTypeTest.cpp LIBS bq_platform)
brindlequay_test(test_natural_order SOURCES ${CMAKE_CURRENT_LIST_DIR}/NaturalOrderTest.cpp LIBS bq_platform)
brindlequay_test(test_regular_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegularFileTest.cpp LIBS bq_platform)
brindlequay_test(test_user_defaults SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserDefaultsTest.cpp LIBS bq_platform)
