brindlequay_test(test_floating_panel SOURCES FloatingPanelTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_settings_button SOURCES SettingsButtonTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_single_instance SOURCES SingleInstanceTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_launch_request SOURCES LaunchRequestTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_brindlequay_app
                 SOURCES BrindlequayAppTest.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/FakeStatusNotifierWatcher.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/FakeStatusNotifierWatcher.h
                         ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.h
                 LIBS bq_shell Qt6::DBus LABELS shell)
brindlequay_test(test_main_screen SOURCES MainScreenTest.cpp LIBS bq_shell LABELS x11
                 WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/two-monitors.sh)
brindlequay_test(test_qt_platform_choice SOURCES QtPlatformChoiceTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_keyboard_flow SOURCES KeyboardFlowTest.cpp LIBS bq_shell LABELS shell)

# Tray hosts appearing: a StatusNotifier watcher on a private bus, an XEmbed tray on an X
# server of the test's own.
brindlequay_test(test_tray_host_watcher
                 SOURCES TrayHostWatcherTest.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/FakeStatusNotifierWatcher.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/FakeStatusNotifierWatcher.h
                         ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.cpp
                         ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.h
                 LIBS bq_shell ON_X11 LABELS desktop)

# The panel's activation request against a window manager the test plays itself, on an X
# server of the test's own.
brindlequay_test(test_window_activation SOURCES WindowActivationTest.cpp LIBS bq_shell ON_X11
                 LABELS x11)
