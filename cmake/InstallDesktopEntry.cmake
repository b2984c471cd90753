# Run when installing: writes the desktop entry with the installed launcher's absolute
# path in its Exec lines (the prefix is known only now, from cmake --install --prefix)
# and installs it. Expects DESKTOP_ENTRY_IN, DESKTOP_ENTRY_OUT, BINDIR and DATADIR.
set(launcher "${CMAKE_INSTALL_PREFIX}/${BINDIR}/brindlequay")
# An Exec argument with a reserved character is quoted, and within the quotes ", `, $ and
# \ are escaped with a backslash; as a desktop entry string, each backslash is doubled.
if(launcher MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" launcher "${launcher}")
  string(REPLACE "\\" "\\\\" launcher "${launcher}")
  set(launcher "\"${launcher}\"")
endif()
string(REPLACE "%" "%%" launcher "${launcher}")
configure_file("${DESKTOP_ENTRY_IN}" "${DESKTOP_ENTRY_OUT}/brindlequay.desktop" @ONLY)
file(INSTALL "${DESKTOP_ENTRY_OUT}/brindlequay.desktop"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications")
