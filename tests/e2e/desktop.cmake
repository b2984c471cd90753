# The program among the desktop's parts: its installed desktop entry and tray hosts.
add_test(NAME test_install_desktop_entry
         COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/install-e2e.sh ${CMAKE_BINARY_DIR})
set_tests_properties(test_install_desktop_entry PROPERTIES LABELS "desktop")
brindlequay_e2e(test_desktop_e2e SCRIPT desktop-e2e.sh SESSION_BUS LABELS desktop
                ARGS ${CMAKE_BINARY_DIR})
