brindlequay_test(test_preview_widgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewWidgetsTest.cpp
  LIBS bq_platform_widgets bq_core LABELS platform)
