brindlequay_test(test_finder_manager
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FinderManagerTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.h
          ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.h
  LIBS bq_core Qt6::DBus LABELS core)
