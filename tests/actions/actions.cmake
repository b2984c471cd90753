# The file actions, the palette, the action bar and the home screen.
brindlequay_test(test_action SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActionTest.cpp LIBS bq_actions
                 LABELS actions)
brindlequay_test(test_file_actions_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileActionsViewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ActionsFixture.h
  LIBS bq_actions LABELS actions)
brindlequay_test(test_app_actions_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppActionsViewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ActionsFixture.h
  LIBS bq_actions LABELS actions)
brindlequay_test(test_action_bar_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActionBarViewTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ActionsFixture.h
  LIBS bq_actions LABELS actions)
brindlequay_test(test_file_manager_actions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileManagerActionsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ActionsFixture.h
          ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.h
          ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.h
  LIBS bq_actions Qt6::DBus LABELS actions)
