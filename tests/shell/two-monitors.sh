#!/usr/bin/env bash
# Runs a test under X with the screen split into two monitors side by side: "left"
# (primary) at 0,0 and "right" at 1280,0, each 1280x1024.
set -u
here=$(dirname "$0")
export BQ_DISPLAY_SIZE=2560x1024
exec "$here/../support/with-display.sh" bash -c '
    xrandr --setmonitor left 1280/338x1024/270+0+0 screen >/dev/null &&
        xrandr --setmonitor right 1280/338x1024/270+1280+0 none >/dev/null ||
        { echo "xrandr could not split the screen"; exit 1; }
    QT_QPA_PLATFORM=xcb "$@"' two-monitors "$@"
