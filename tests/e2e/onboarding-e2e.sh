#!/usr/bin/env bash
# A first run as a user lives it, on an X server of its own with a tray host and another
# program's window: the onboarding comes up by itself and is walked through from the
# keyboard, the panel then hides when focus leaves, a restart shows no onboarding, and
# the tray menu's "Settings" opens the settings window, where a stepper's change is
# stored. Runs inside run-isolated.sh, so HOME and the XDG folders are fresh, and inside
# a session bus of its own, through which the screens are read as a screen reader reads
# them (AT-SPI).
set -uo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bq-e2e.XXXXXX")
pids=()
failures=0

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "PASS: $*"; }

# Polls a condition every 0.1 s for up to 20 s (generous: the machine may be busy).
wait_until() {
    local i
    for ((i = 0; i < 200; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_until test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb XDG_SESSION_TYPE=x11 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset WAYLAND_DISPLAY
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run me inside dbus-run-session"; exit 1; }
defaults="$XDG_CONFIG_HOME/Brindlequay/defaults.ini"

tint2 >"$work/tint2.log" 2>&1 &
pids+=($!)

xmessage -name elsewhere -geometry +20+20 "another program" >/dev/null 2>&1 &
pids+=($!)
wait_until xdotool search --name '^elsewhere$' >/dev/null || { echo "no other window"; exit 1; }
elsewhere=$(xdotool search --name '^elsewhere$' | head -n1)

bq_pid=""
start_brindlequay() {
    "$program" >"$work/brindlequay-$1.log" 2>&1 &
    bq_pid=$!
    pids+=("$bq_pid")
}
stop_brindlequay() {
    kill "$bq_pid" 2>/dev/null
    wait "$bq_pid" 2>/dev/null
}

panel() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Brindlequay$' 2>/dev/null); do
        if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 800x'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
panel_visible() { panel >/dev/null; }
panel_hidden() { ! panel >/dev/null; }
panel_focused() { local p; p=$(panel) && [[ $(xdotool getwindowfocus 2>/dev/null) == "$p" ]]; }
elsewhere_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$elsewhere" ]]; }
focus_elsewhere() {
    xdotool windowfocus "$elsewhere"
    wait_until elsewhere_focused
}

# The stored onboarding position: the "onboarding" member of the appSettings record.
stored_step() {
    [[ -f $defaults ]] || { echo none; return; }
    local step
    step=$(grep '^appSettings=' "$defaults" | grep -o 'onboarding[^0-9,}]*[0-9]' | grep -o '[0-9]$')
    echo "${step:-none}"
}
step_is() { [[ $(stored_step) == "$1" ]]; }
# What the program shows, as "role<TAB>name" lines.
screen_reads() { /usr/bin/python3 "$here/accessible-names.py" Brindlequay 2>/dev/null; }
shows() { screen_reads | grep -qxF "$1"; }
shows_not() { ! screen_reads | grep -qxF "$1"; }
shows_text_field() { screen_reads | grep -q $'^text\t'; }
favorites_are() { grep -q "favoritesCount[^0-9]*$1[^0-9]" "$defaults" 2>/dev/null; }

# --- 1. a first run: the panel comes up on the welcome screen and stays ---------------
start_brindlequay first
if wait_until panel_focused; then
    pass "first run shows the onboarding panel by itself, focused"
else
    fail "first run shows no focused panel"
fi
step_is none || fail "a step is stored: $(stored_step)"
wait_until shows $'push button\tGet Started' && pass "the panel shows the welcome screen" ||
    fail "no \"Get Started\" on screen: $(screen_reads | tr '\n\t' '| ')"

# "Get Started", "Next", "Let's Go!": each screen's button has the keyboard.
sleep 0.5
xdotool key Return
wait_until step_is 2 && wait_until shows $'push button\tNext' &&
    pass "\"Get Started\" leads to the setup screen" ||
    fail "\"Get Started\" stored $(stored_step)"
focus_elsewhere || fail "could not focus another window"
sleep 1
panel_visible && pass "during onboarding the panel stays when focus leaves" ||
    fail "the panel hid during onboarding"
xdotool windowfocus "$(panel)" 2>/dev/null
wait_until panel_focused || fail "the panel did not take the focus back"
sleep 0.5
xdotool key Return
wait_until step_is 4 && wait_until shows $'push button\tLet\'s Go!' &&
    pass "\"Next\" leads to the finish screen" ||
    fail "\"Next\" stored $(stored_step)"
sleep 0.5
xdotool key Return
wait_until step_is 5 && pass "\"Let's Go!\" ends the onboarding" ||
    fail "\"Let's Go!\" stored $(stored_step)"
sleep 0.5
panel_focused && wait_until shows_not $'push button\tLet\'s Go!' &&
    wait_until shows_not $'filler\tWelcome' && shows_text_field &&
    pass "the search screen stays up after \"Let's Go!\", without the onboarding" ||
    fail "after \"Let's Go!\": $(screen_reads | tr '\n\t' '| ')"

focus_elsewhere || fail "could not focus another window"
wait_until panel_hidden && pass "once done, focusing another window hides the panel" ||
    fail "the panel stays after focus left"
stop_brindlequay

# --- 2. a restart shows no onboarding ----------------------------------------------------
start_brindlequay second
wait_until xdotool search --name '^Qt Selection Owner for brindlequay$' >/dev/null ||
    fail "the second run did not come up"
sleep 1.5
panel_hidden && pass "a restart shows no onboarding" || fail "the panel came up again at restart"

# --- 3. the tray's "Settings" and the favourites stepper --------------------------------
tray_icon() {
    local w
    for w in $(xdotool search --onlyvisible --class '^brindlequay$' 2>/dev/null); do
        if xdotool getwindowgeometry "$w" 2>/dev/null | grep -Eq 'Geometry: [0-9]{1,2}x[0-9]{1,2}$'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --class '^brindlequay$' 2>/dev/null); do
        xdotool getwindowgeometry "$w" 2>/dev/null | grep -Eq 'Geometry: [0-9]{3}x[0-9]{2,3}$' &&
            ! xdotool getwindowgeometry "$w" | grep -q 'Geometry: 800x' && return 0
    done
    return 1
}
settings_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
settings_shows() { [[ -n $(settings_window "$1") ]]; }
settings_focused() { local w; w=$(settings_window "$1") && [[ -n $w && $(xdotool getwindowfocus 2>/dev/null) == "$w" ]]; }

if wait_until tray_icon >/dev/null; then
    icon=$(tray_icon)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    if wait_until menu_open; then
        # "Settings" is the second entry: Down twice passes the divider.
        xdotool key Down Down Return
        if wait_until settings_focused General; then
            pass "the tray's \"Settings\" opens the settings window on the General tab"
            grep -q 'selectedSettingsTab[^0-9]*0[^0-9]' "$defaults" ||
                fail "the General tab was not stored"
            # Four tabs on: Home Screen, stored at once.
            xdotool key ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab
            if wait_until settings_shows "Home Screen"; then
                grep -q 'selectedSettingsTab[^0-9]*6[^0-9]' "$defaults" &&
                    pass "choosing Home Screen stores its tab" || fail "Home Screen not stored"
                xdotool key Tab Up
                wait_until favorites_are 4 &&
                    wait_until shows $'label\tNumber of favorites to show: 4' &&
                    pass "a step of \"Number of favorites to show\" is stored and shown" ||
                    fail "the favourites count was not stored: $(grep homeScreen "$defaults")"
            else
                fail "Ctrl+Tab did not reach the Home Screen tab"
            fi
        else
            fail "the settings window did not open on General"
        fi
    else
        fail "the tray menu did not open"
    fi
else
    fail "no tray icon in the tray host"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    for f in "$work"/*.log; do
        echo "--- $f"
        cat "$f"
    done
    [[ -f $defaults ]] && { echo "--- $defaults"; cat "$defaults"; }
    exit 1
fi
exit 0
