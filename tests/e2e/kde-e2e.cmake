# The real program in a headless KWin on Wayland (tests/support/with-kde.sh), one fresh
# session per case; `ctest -L kde` runs them alone. Keys go in through KWin's fake-input
# protocol, with a small client of our own.
find_file(FAKE_INPUT_XML fake-input.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(TARGET brindlequay AND FAKE_INPUT_XML)
  set(fake_input_dir ${CMAKE_CURRENT_BINARY_DIR}/fake-input)
  file(MAKE_DIRECTORY ${fake_input_dir})
  add_custom_command(
    OUTPUT ${fake_input_dir}/fake-input-client-protocol.h ${fake_input_dir}/fake-input-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${FAKE_INPUT_XML} ${fake_input_dir}/fake-input-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${FAKE_INPUT_XML} ${fake_input_dir}/fake-input-protocol.c
    DEPENDS ${FAKE_INPUT_XML})
  add_executable(bq_kwin_keys ${PROJECT_SOURCE_DIR}/tests/support/KwinKeys.c
                              ${fake_input_dir}/fake-input-client-protocol.h
                              ${fake_input_dir}/fake-input-protocol.c)
  target_include_directories(bq_kwin_keys PRIVATE ${fake_input_dir})
  target_link_libraries(bq_kwin_keys PRIVATE PkgConfig::WAYLAND_CLIENT)

  foreach(case default recorded settings)
    add_test(NAME test_kde_e2e_${case}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                     ${PROJECT_SOURCE_DIR}/tests/support/with-kde.sh
                     ${CMAKE_CURRENT_SOURCE_DIR}/kde-e2e.sh $<TARGET_FILE:brindlequay>
                     $<TARGET_FILE:bq_kwin_keys> ${case})
    set_tests_properties(test_kde_e2e_${case} PROPERTIES LABELS "kde;e2e")
  endforeach()
endif()
