# The real windows under a window manager: taskbar hints, geometry, titles, and what a
# screen reader hears.
brindlequay_e2e(test_windows_e2e SCRIPT windows-e2e.sh SESSION_BUS)
