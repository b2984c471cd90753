# The program among the desktop's parts: its desktop entry and tray hosts.
add_test(NAME test_desktop_entry_valid
         COMMAND desktop-file-validate ${PROJECT_SOURCE_DIR}/resources/brindlequay.desktop)
set_tests_properties(test_desktop_entry_valid PROPERTIES LABELS "desktop")
brindlequay_e2e(test_desktop_e2e SCRIPT desktop-e2e.sh SESSION_BUS LABELS desktop
                ARGS ${PROJECT_SOURCE_DIR}/resources/brindlequay.desktop)
