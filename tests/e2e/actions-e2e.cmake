# The home screen and the file actions, driven as a user would.
if(TARGET brindlequay)
  add_test(NAME test_actions_e2e
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                   ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/actions-e2e.sh $<TARGET_FILE:brindlequay>)
  set_tests_properties(test_actions_e2e PROPERTIES LABELS "e2e")
endif()
