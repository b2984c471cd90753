brindlequay_test(test_updater SOURCES UpdaterTest.cpp TestHttpServer.h LIBS bq_platform_updates Qt6::Network)
brindlequay_test(test_global_hotkey_service SOURCES GlobalHotkeyServiceTest.cpp LIBS bq_platform_hotkeys)

# Real key grabs need an X server: each run gets its own (with-display.sh), once on Qt's
# own X connection and once on a connection of the grabber's own.
add_executable(test_x11_hotkeys X11HotkeysTest.cpp)
target_link_libraries(test_x11_hotkeys PRIVATE Qt6::Test bq_platform_hotkeys)
add_test(NAME test_x11_hotkeys_qt_connection
         COMMAND env BQ_TEST_QPA=xcb ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                 ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh $<TARGET_FILE:test_x11_hotkeys>)
add_test(NAME test_x11_hotkeys_own_connection
         COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                 ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh $<TARGET_FILE:test_x11_hotkeys>)
set_tests_properties(test_x11_hotkeys_qt_connection test_x11_hotkeys_own_connection
                     PROPERTIES LABELS "x11")
brindlequay_test(test_portal_hotkeys SOURCES PortalHotkeysTest.cpp LIBS bq_platform_hotkeys)
brindlequay_test(test_gnome_hotkeys SOURCES GnomeHotkeysTest.cpp LIBS bq_platform_hotkeys PkgConfig::GIO)
