brindlequay_test(test_shortcut_recorder SOURCES ShortcutRecorderTest.cpp LIBS bq_settings)
# The keyboard grab while recording, on an X server of its own with Qt on it.
brindlequay_test(test_shortcut_recorder_grab SOURCES ShortcutRecorderGrabTest.cpp LIBS bq_settings
                 ON_X11 LABELS x11)
