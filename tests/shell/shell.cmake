brindlequay_test(test_floating_panel SOURCES FloatingPanelTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_settings_button SOURCES SettingsButtonTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_single_instance SOURCES SingleInstanceTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_launch_request SOURCES LaunchRequestTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_brindlequay_app SOURCES BrindlequayAppTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_main_screen SOURCES MainScreenTest.cpp LIBS bq_shell LABELS x11
                 WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/two-monitors.sh)
brindlequay_test(test_qt_platform_choice SOURCES QtPlatformChoiceTest.cpp LIBS bq_shell LABELS shell)
brindlequay_test(test_keyboard_flow SOURCES KeyboardFlowTest.cpp LIBS bq_shell LABELS shell)
