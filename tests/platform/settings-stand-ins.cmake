# The stand-ins behind the settings screens: the disk-access check, the login item and
# the property-list reader of the acknowledgements.
brindlequay_test(test_full_disk_access_checker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FullDiskAccessCheckerTest.cpp LIBS bq_platform)
brindlequay_test(test_login_item SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoginItemTest.cpp LIBS bq_platform)
brindlequay_test(test_property_list
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PropertyListTest.cpp LIBS bq_platform_updates)
target_compile_definitions(test_property_list PRIVATE
  BQ_ACKNOWLEDGEMENTS="${PROJECT_SOURCE_DIR}/resources/Acknowledgements.plist")
