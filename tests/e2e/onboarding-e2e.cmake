# A first run walked through the onboarding, then the settings window from the tray.
if(TARGET brindlequay)
  add_test(NAME test_onboarding_e2e
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh dbus-run-session --
                   ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/onboarding-e2e.sh $<TARGET_FILE:brindlequay>)
  set_tests_properties(test_onboarding_e2e PROPERTIES LABELS "e2e")
endif()
