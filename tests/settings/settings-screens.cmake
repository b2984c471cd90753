# The settings window's tabs, the path-rule editor, the access row, the About tab and
# the onboarding.
brindlequay_test(test_search_filter_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchFilterViewTest.cpp
  LIBS bq_settings LABELS settings)
brindlequay_test(test_settings_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowTest.cpp
  LIBS bq_settings LABELS settings)
brindlequay_test(test_file_access_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileAccessViewTest.cpp
  LIBS bq_settings LABELS settings)
brindlequay_test(test_onboarding SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnboardingTest.cpp
  LIBS bq_launcher bq_settings LABELS settings)
brindlequay_test(test_about_settings_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/AboutSettingsViewTest.cpp
  LIBS bq_settings LABELS settings)
