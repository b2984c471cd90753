# The real program in a headless GNOME Shell on Wayland, one fresh session per case;
# `ctest -L gnome` runs them alone. The same script runs on GNOME on Xorg by hand:
#   tests/run-isolated.sh tests/support/with-gnome.sh --x11 tests/e2e/gnome-e2e.sh PROGRAM CASE
# (not registered: there the hotkey's panel is at times refused the keyboard on a busy machine).
if(TARGET brindlequay)
  foreach(case recorded refocused taken quit overview opened revealed preview)
    add_test(NAME test_gnome_e2e_${case}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh
                     ${PROJECT_SOURCE_DIR}/tests/support/with-gnome.sh
                     ${CMAKE_CURRENT_SOURCE_DIR}/gnome-e2e.sh $<TARGET_FILE:brindlequay> ${case})
    set_tests_properties(test_gnome_e2e_${case} PROPERTIES LABELS "gnome;e2e")
  endforeach()
endif()
