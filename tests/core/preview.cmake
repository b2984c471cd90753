brindlequay_test(preview_panel_manager_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewPanelManagerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FakePreviewPanel.h
  LIBS bq_core LABELS core)
