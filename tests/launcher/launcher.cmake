# The launcher's screens, driven with real key presses through the keyboard monitor.
set(launcher_test_support
    ${PROJECT_SOURCE_DIR}/tests/launcher/LauncherFixture.h
    ${PROJECT_SOURCE_DIR}/tests/core/FakePreviewPanel.h
    ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/FakeFileManager.h
    ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.h)
foreach(area SearchBox ResultBrowser LauncherView)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" snake ${area})
  string(TOLOWER ${snake} snake)
  brindlequay_test(test_${snake}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${area}Test.cpp ${launcher_test_support}
    LIBS bq_launcher Qt6::DBus LABELS launcher)
endforeach()
