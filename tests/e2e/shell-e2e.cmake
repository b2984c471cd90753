# The real program under its own X server, driven with xdotool.
if(TARGET brindlequay)
  add_test(NAME e2e_shell
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/shell-e2e.sh $<TARGET_FILE:brindlequay>)
  set_tests_properties(e2e_shell PROPERTIES LABELS "e2e")
endif()
