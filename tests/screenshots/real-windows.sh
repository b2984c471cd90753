#!/usr/bin/env bash
# Captures the real program's top-level windows, frames included, as a user sees them:
# a window manager (openbox) and a taskbar with a tray (tint2) on an X server of its
# own. The onboarding's three screens, the panel's search screen, a text file's preview
# and every settings tab, then the settings tabs again at scale 2, and the whole screen
# once, taskbar included.
#   real-windows.sh PROGRAM GRABBER OUTPUT_FOLDER
# Runs inside run-isolated.sh and tests/support/with-display.sh; GRABBER is
# bq_screenshots, whose --grab saves a part of the screen.
set -uo pipefail

program=$1
grabber=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/e2e-common.sh
source "$here/../e2e/e2e-common.sh"
# The panel at scale 1 or 2.
panel() { visible_window 'Geometry: (800|1600)x' --name '^Brindlequay$'; }

start_window_manager
start_tray_host

# Saves window $1 with its frame as $out/window-$2.png.
grab() {
    local window=$1 name=$2 x y width height left=0 right=0 top=0 bottom=0 info
    info=$(xwininfo -id "$window")
    x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    width=$(awk '/Width:/ {print $NF}' <<<"$info")
    height=$(awk '/Height:/ {print $NF}' <<<"$info")
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null |
        grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d ,) || true
    "$grabber" --grab $((x - ${left:-0})) $((y - ${top:-0})) \
        $((width + ${left:-0} + ${right:-0})) $((height + ${top:-0} + ${bottom:-0})) \
        "$out/window-$name.png" && echo "$out/window-$name.png"
}
grab_screen() {
    local width height
    read -r width height < <(xdotool getdisplaygeometry)
    "$grabber" --grab 0 0 "$width" "$height" "$out/window-$1.png" && echo "$out/window-$1.png"
}
# Lets fades and deferred layouts finish before a capture.
settle() { sleep 1.5; }

mkdir -p "$HOME/Documents"
{
    printf 'A line long enough to run past the right edge of the preview beside the list, '
    printf 'which must wrap rather than hide behind a horizontal scroll bar.\n\nShort line.\n'
} >"$HOME/Documents/long-lines.txt"

# --- the first run: the onboarding, then the search screen -----------------------------
start_brindlequay first
wait_until panel_visible || { echo "no onboarding panel"; exit 1; }
settle
grab "$(panel)" onboarding-welcome
grab_screen desktop-onboarding
xdotool key Return
settle
grab "$(panel)" onboarding-setup
xdotool key Return
settle
grab "$(panel)" onboarding-finish
xdotool key Return
settle
grab "$(panel)" launcher-empty
xdotool type --delay 30 '~/Documents/long'
sleep 1
xdotool key Down
settle
grab "$(panel)" launcher-text-preview

# --- the settings window from the panel's gear, every tab -------------------------------
# Found by the title taskbars show (_NET_WM_NAME); WM_NAME holds the tab's name only.
settings_window() {
    local w
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        [[ $(xdotool getwindowname "$w") == *" — Brindlequay" ]] && { echo "$w"; return 0; }
    done
    return 1
}
settings_tabs() {
    local scale=$1 tab
    panel_focused || { xdotool key super+space; wait_until panel_focused; } ||
        { echo "no panel"; return 1; }
    click_gear
    wait_until settings_window >/dev/null || { echo "no settings window"; return 1; }
    for tab in general search search-filters file-system home-screen about; do
        settle
        grab "$(settings_window)" "settings-$tab$scale"
        xdotool key ctrl+Tab
    done
}
settings_tabs ""
stop_brindlequay

# --- the settings tabs again at scale 2 --------------------------------------------------
QT_SCALE_FACTOR=2 start_brindlequay scaled
wait_until came_up || { echo "the scaled run did not come up"; exit 1; }
settings_tabs "@2x"
stop_brindlequay
