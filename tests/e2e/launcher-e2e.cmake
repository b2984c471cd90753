# The launcher's main road as a user walks it: hotkey, typing, the list, opening,
# revealing, and hiding when another window takes the focus.
add_executable(bq_fake_file_manager
  ${CMAKE_CURRENT_LIST_DIR}/FakeFileManagerTool.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.h)
target_link_libraries(bq_fake_file_manager PRIVATE Qt6::Core Qt6::DBus)
target_include_directories(bq_fake_file_manager PRIVATE ${PROJECT_SOURCE_DIR}/tests)
if(TARGET brindlequay)
  add_test(NAME test_launcher_e2e
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/launcher-e2e.sh $<TARGET_FILE:brindlequay>
                   $<TARGET_FILE:bq_fake_file_manager>)
  set_tests_properties(test_launcher_e2e PROPERTIES LABELS "e2e")
endif()
