#!/usr/bin/env bash
# Runs a test on an X server of its own whose screen is split into two monitors side
# by side: "left" (primary) at 0,0 and "right" at 1280,0, each 1280x1024.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/bq-monitors.XXXXXX")
exec 3>"$work/display"
# -noreset: the server would drop the monitors when the last client leaves.
Xvfb -displayfd 3 -screen 0 2560x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for ((i = 0; i < 200; i++)); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
xrandr --setmonitor left 1280/338x1024/270+0+0 screen >/dev/null &&
    xrandr --setmonitor right 1280/338x1024/270+1280+0 none >/dev/null ||
    { echo "xrandr could not split the screen"; exit 1; }
"$@"
