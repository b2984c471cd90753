brindlequay_test(test_preview_panel_manager
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewPanelManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FakePreviewPanel.h
  LIBS bq_core LABELS core)
