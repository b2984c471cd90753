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
# shellcheck source=e2e-common.sh
source "$here/e2e-common.sh"
# The session bus of this run carries the screen reader's view of the program.
need_screen_reader

start_tray_host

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
shows() { screen_reads | grep -qxF -e "$1" -e "$1"$'\tfocused'; }
shows_not() { ! shows "$1"; }
has_keyboard() { screen_reads | grep -qxF "$1"$'\tfocused'; }
shows_text_field() { screen_reads | grep -q $'^text\t'; }
stepper_has_keyboard() { screen_reads | grep -qxF $'spin button\tNumber of favorites to show\tfocused'; }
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
wait_until has_keyboard $'push button\tGet Started' || fail "\"Get Started\" has no keyboard"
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
wait_until has_keyboard $'push button\tNext' || fail "\"Next\" has no keyboard"
xdotool key Return
wait_until step_is 4 && wait_until shows $'push button\tLet\'s Go!' &&
    pass "\"Next\" leads to the finish screen" ||
    fail "\"Next\" stored $(stored_step)"
wait_until has_keyboard $'push button\tLet\'s Go!' || fail "\"Let's Go!\" has no keyboard"
xdotool key Return
wait_until step_is 5 && pass "\"Let's Go!\" ends the onboarding" ||
    fail "\"Let's Go!\" stored $(stored_step)"
panel_focused && wait_until shows_not $'push button\tLet\'s Go!' &&
    wait_until shows_not $'page tab\tWelcome' && shows_text_field &&
    pass "the search screen stays up after \"Let's Go!\", without the onboarding" ||
    fail "after \"Let's Go!\": $(screen_reads | tr '\n\t' '| ')"

focus_elsewhere || fail "could not focus another window"
wait_until panel_hidden && pass "once done, focusing another window hides the panel" ||
    fail "the panel stays after focus left"
stop_brindlequay

# --- 2. a restart shows no onboarding ----------------------------------------------------
start_brindlequay second
wait_until came_up || fail "the second run did not come up"
sleep 1.5
panel_hidden && pass "a restart shows no onboarding" || fail "the panel came up again at restart"

# --- 3. the tray's "Settings" and the favourites stepper --------------------------------
# Titled after the tab and the program, so the taskbar says whose window it is: that is
# the title taskbars show (_NET_WM_NAME); WM_NAME holds the tab's name only.
settings_window() {
    local w
    for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w") == "$1 — Brindlequay" ]] && { echo "$w"; return 0; }
    done
    return 1
}
settings_shows() { [[ -n $(settings_window "$1") ]]; }
settings_focused() { local w; w=$(settings_window "$1") && [[ -n $w && $(xdotool getwindowfocus 2>/dev/null) == "$w" ]]; }

if wait_until tray_icon >/dev/null; then
    if open_tray_menu; then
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
                xdotool key Tab
                wait_until stepper_has_keyboard || fail "Tab did not reach the stepper"
                xdotool key Up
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

[[ -f $defaults && $failures -gt 0 ]] && { echo "--- $defaults"; cat "$defaults"; }
finish
