#!/usr/bin/env bash
# The real windows under a window manager (openbox) with a taskbar (tint2), as a user
# and a screen reader meet them: the panel keeps out of the taskbar, the pager and the
# window switcher, also after hiding; the onboarding's screens stand in the middle of
# the panel; a screen reader hears one focused object at a time and nothing of the home
# screen once results replace it; letters typed in the preview reach the search box,
# none lost, and the panel takes the keyboard back; the settings window says whose it is
# and shows all six tabs whole, at scale 1 and 2. Runs inside run-isolated.sh,
# with-display.sh and a session bus of its own, through which the screens are read (AT-SPI).
set -uo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-common.sh
source "$here/e2e-common.sh"
need_screen_reader
# The panel at scale 1 or 2.
panel() { visible_window 'Geometry: (800|1600)x' --name '^Brindlequay$'; }

start_window_manager
start_tray_host

reads() { /usr/bin/python3 "$here/accessible-names.py" "$@" Brindlequay 2>/dev/null; }
focused_objects() { reads | grep -c $'\tfocused$'; }
one_focused() { [[ $(focused_objects) == 1 ]]; }
# The screen place of the first showing object whose "role<TAB>name" is $1: "X Y W H".
extents_of() {
    reads --extents | grep -F -e "$1"$'\t@' -e "$1"$'\tfocused\t@' | grep -m1 -o '@[0-9-]*,[0-9-]*,[0-9]*x[0-9]*' |
        tr '@,x' '   '
}

# Kept out of taskbars and pagers (which also keeps it out of the window switcher), as a
# utility window, whatever the window manager did to its state meanwhile.
panel_kept_off_taskbar() {
    local p states
    p=$(panel) || return 1
    states=$(xprop -id "$p" _NET_WM_STATE)
    [[ $states == *_NET_WM_STATE_SKIP_TASKBAR* && $states == *_NET_WM_STATE_SKIP_PAGER* ]] &&
        xprop -id "$p" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_UTILITY'
}

shows_button() { reads | grep -q $'^push button\t'"$1"; }
reads_results() { reads | grep -q $'^list\tResults'; }

# The button named $1 stands in the middle of the panel, to the pixel.
button_centred() {
    local x y w h X Y WIDTH HEIGHT SCREEN WINDOW
    read -r x y w h < <(extents_of $'push button\t'"$1") || return 1
    eval "$(xdotool getwindowgeometry --shell "$(panel)")"
    local off=$((2 * x + w - 2 * X - WIDTH))
    ((off >= -2 && off <= 2)) || { echo "\"$1\" is $((off / 2)) pixels off centre"; return 1; }
}

# --- 1. the onboarding ---------------------------------------------------------------
start_brindlequay first
wait_until panel_visible || { echo "no onboarding panel"; exit 1; }
panel_kept_off_taskbar && pass "the panel keeps out of the taskbar and pager" ||
    fail "panel state: $(xprop -id "$(panel)" _NET_WM_STATE _NET_WM_WINDOW_TYPE)"
for step in "Get Started" "Next" "Let's Go!"; do
    wait_until shows_button "$step" || fail "no \"$step\" on screen"
    if wait_until button_centred "$step" >/dev/null; then
        pass "\"$step\" stands in the middle of the panel"
    else
        fail "$(button_centred "$step")"
    fi
    wait_until one_focused || fail "on \"$step\", $(focused_objects) objects report focused"
    xdotool key Return
done
wait_until one_focused && pass "the search screen reports one focused object" ||
    fail "$(reads | grep $'\tfocused$' | tr '\n\t' '| ')"
# Names read the Linux keys, as the buttons' texts do.
if reads | grep -q '[⌘⌥⌃⇧]'; then
    fail "names with another platform's keys: $(reads | grep '[⌘⌥⌃⇧]' | tr '\n\t' '| ')"
else
    pass "no name on the search screen reads another platform's keys"
fi

# --- 2. results hide the home screen, for a screen reader too --------------------------
home_rows_showing() { reads --all | grep -q $'^list item\t~/Downloads'; }
wait_until home_rows_showing || fail "the home screen shows no ~/Downloads row"
mkdir -p "$HOME/Notes" && printf 'x\n' >"$HOME/Notes/zebra-notes.txt"
xdotool type --delay 30 '~/Notes/zebra'
if wait_until reads_results && ! home_rows_showing; then
    pass "with results up, no row of the hidden home screen reports showing"
else
    fail "hidden home rows: $(reads --all | grep -c $'^list item\t~/Downloads')"
fi
one_focused || fail "with results up: $(reads | grep $'\tfocused$' | tr '\n\t' '| ')"

# --- 2b. letters typed in the preview are a new search, none lost -----------------------
printf 'a\n' >"$HOME/Notes/planab.txt"
printf 'z\n' >"$HOME/Notes/planaz.txt"
preview_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
preview_focused() { local w; w=$(preview_window "$1") && [[ -n $w && $(xdotool getwindowfocus) == "$w" ]]; }
lists() { reads | grep -q $'^list item\t'"$1"; }
xdotool key ctrl+n
xdotool type --delay 30 '~/Notes/plan'
wait_until lists planaz.txt || fail "\"~/Notes/plan\" lists no planaz.txt"
xdotool key Down space
if wait_until preview_focused planab.txt; then
    # Quickly, as a user types: the second letter comes while the keyboard moves.
    xdotool type 'ab'
    if wait_until panel_focused && wait_until eval '! lists planaz.txt' && lists planab.txt; then
        pass "letters typed in the preview search again, none lost, and the panel has the keyboard"
    else
        fail "after \"ab\" in the preview: $(reads | grep $'^list item' | tr '\n\t' '| ')"
    fi
    [[ -z $(preview_window planab.txt) ]] || fail "the preview stayed open"
else
    fail "Space in the list opened no focused preview"
fi

# --- 3. hidden and shown again, still off the taskbar -----------------------------------
focus_elsewhere
wait_until panel_hidden || fail "the panel did not hide"
xdotool key super+space
wait_until panel_focused && panel_kept_off_taskbar &&
    pass "shown again, the panel still keeps out of the taskbar" || fail "panel shown again"

# --- 4. the settings window, at scale 1 and 2 -------------------------------------------
settings_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^General$' 2>/dev/null); do
        [[ $(xdotool getwindowname "$w") == "General — Brindlequay" ]] && { echo "$w"; return 0; }
    done
    return 1
}
# The last tab ends inside its tab bar, which ends inside the window.
about_tab_whole() {
    local tx ty tw th bx by bw bh X Y WIDTH HEIGHT SCREEN WINDOW
    read -r tx ty tw th < <(extents_of $'page tab\tAbout') || return 1
    read -r bx by bw bh < <(extents_of $'page tab list\tGeneral') || return 1
    eval "$(xdotool getwindowgeometry --shell "$(settings_window)")"
    ((tx + tw <= bx + bw && bx + bw <= X + WIDTH)) ||
        { echo "About ends at $((tx + tw)), its bar at $((bx + bw)), the window at $((X + WIDTH))"; return 1; }
}
check_settings() {
    local scale=$1
    panel_focused || { xdotool key super+space; wait_until panel_focused; }
    click_gear
    if wait_until settings_window >/dev/null; then
        pass "at $scale, the settings window is titled \"General — Brindlequay\""
        wait_until about_tab_whole >/dev/null && pass "at $scale, the About tab is whole" ||
            fail "at $scale: $(about_tab_whole)"
    else
        fail "at $scale, no settings window titled \"General — Brindlequay\""
    fi
}
check_settings "scale 1"

# Centred on the screen when it first appears (the window manager would put it in a
# corner), closed by Ctrl+W and by Escape.
settings_centred() {
    local screen_w screen_h X Y WIDTH HEIGHT SCREEN WINDOW
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    eval "$(xdotool getwindowgeometry --shell "$(settings_window)")"
    # Its frame centred: the window inside it right by the border, down by the title bar.
    local x=$(((screen_w - WIDTH) / 2)) y=$(((screen_h - HEIGHT) / 2))
    ((X >= x && X <= x + 4 && Y >= y && Y <= y + 40)) ||
        { echo "settings at $X,$Y size ${WIDTH}x$HEIGHT on a ${screen_w}x$screen_h screen"; return 1; }
}
settings_closed() { ! settings_window >/dev/null; }
settings_centred && pass "the settings window first appears centred" || fail "$(settings_centred)"
for key in ctrl+w Escape; do
    settings_window >/dev/null || { click_gear; wait_until settings_window >/dev/null; }
    xdotool windowactivate --sync "$(settings_window)" key "$key"
    wait_until settings_closed && pass "$key closes the settings window" ||
        fail "$key left the settings window open"
    xdotool key super+space
    wait_until panel_focused || fail "no panel after closing the settings window"
done
stop_brindlequay

QT_SCALE_FACTOR=2 start_brindlequay scaled
wait_until came_up || fail "the scaled run did not come up"
check_settings "scale 2"

finish
