# What every screen shares: keyboard routing, symbols, text styles, icons.
brindlequay_test(test_keyboard_monitor SOURCES KeyboardMonitorTest.cpp LIBS bq_ui LABELS ui)
brindlequay_test(test_symbols SOURCES SymbolsTest.cpp LIBS bq_ui LABELS ui)
brindlequay_test(test_icon_info SOURCES IconInfoTest.cpp LIBS bq_ui LABELS ui)
brindlequay_test(test_file_views SOURCES FileViewsTest.cpp LIBS bq_ui LABELS ui)
brindlequay_test(test_keyboard_shortcut_view SOURCES KeyboardShortcutViewTest.cpp LIBS bq_ui
                 LABELS ui)
brindlequay_test(test_colors SOURCES ColorsTest.cpp LIBS bq_ui LABELS ui)
brindlequay_test(test_current_row_follows_focus SOURCES CurrentRowFollowsFocusTest.cpp LIBS bq_ui
                 LABELS ui)
brindlequay_test(test_shortcut_text SOURCES ShortcutTextTest.cpp LIBS bq_ui LABELS ui)
