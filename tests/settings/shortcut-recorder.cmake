brindlequay_test(test_shortcut_recorder SOURCES ShortcutRecorderTest.cpp LIBS bq_settings)
# The keyboard grab while recording, on an X server of its own with Qt on it.
add_executable(test_shortcut_recorder_grab ShortcutRecorderGrabTest.cpp)
target_link_libraries(test_shortcut_recorder_grab PRIVATE Qt6::Test bq_settings)
add_test(NAME test_shortcut_recorder_grab
         COMMAND env BQ_TEST_QPA=xcb ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                 ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh
                 $<TARGET_FILE:test_shortcut_recorder_grab>)
set_tests_properties(test_shortcut_recorder_grab PROPERTIES LABELS "x11")
