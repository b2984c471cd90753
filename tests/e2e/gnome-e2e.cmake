# The real program in a headless GNOME Shell, one fresh session per case: on Wayland, and
# the cases of showing and stacking windows again on Xorg; `ctest -L gnome` runs them alone.
if(TARGET brindlequay)
  foreach(session wayland xorg)
    if(session STREQUAL "wayland")
      set(cases recorded refocused taken quit overview opened revealed preview)
      set(name test_gnome_e2e)
      set(option "")
    else()
      set(cases recorded opened revealed preview)
      set(name test_gnome_xorg_e2e)
      set(option --x11)
    endif()
    foreach(case ${cases})
      add_test(NAME ${name}_${case}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                       ${PROJECT_SOURCE_DIR}/tests/support/with-gnome.sh ${option}
                       ${CMAKE_CURRENT_SOURCE_DIR}/gnome-e2e.sh $<TARGET_FILE:brindlequay> ${case})
      set_tests_properties(${name}_${case} PROPERTIES LABELS "gnome;e2e")
    endforeach()
  endforeach()
endif()
