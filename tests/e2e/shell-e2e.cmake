# The real program under its own X server, driven with xdotool.
if(TARGET brindlequay)
  add_test(NAME test_shell_e2e
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/shell-e2e.sh $<TARGET_FILE:brindlequay>)
  set_tests_properties(test_shell_e2e PROPERTIES LABELS "e2e")
endif()
