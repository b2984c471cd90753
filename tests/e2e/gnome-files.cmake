# The file-manager bridge against GNOME Files itself, on an X server of its own.
brindlequay_test(test_gnome_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnomeFilesTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/PrivateSessionBus.h
  LIBS bq_core Qt6::DBus LABELS e2e
  WRAPPER ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh)
