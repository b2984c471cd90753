# The widgets the settings screens and the onboarding share.
brindlequay_test(test_settings_widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsWidgetsTest.cpp
  LIBS bq_ui LABELS ui)
