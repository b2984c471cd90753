#!/usr/bin/env bash
# Every screen as a screen reader user meets it, read through AT-SPI by
# accessible-names.py: the welcome's three steps, the home screen, results, a folder being
# browsed, the file actions, the preview, the settings tabs and the Acknowledgements sheet.
# On each, --check finds no window that is not a window, no control taking the keyboard
# without a name, no spin button without a value; then what each screen's own controls
# must say (the search field named by its placeholder, headings, recorders, steppers), and
# that Tab reaches every control in reading order where the screen has a form. Runs inside
# run-isolated.sh, with-display.sh and a session bus of its own, under openbox.
set -uo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-common.sh
source "$here/e2e-common.sh"
need_screen_reader
start_window_manager
# The accessibility bus, up before the program so that it registers at its start.
in_background at-spi-bus /usr/libexec/at-spi-bus-launcher
wait_until on_session_bus org.a11y.Bus || { echo "the accessibility bus did not start"; exit 1; }

# Polls a condition for up to a minute. Each read of the tree takes a while on a busy
# machine, so the ceiling is in seconds, not in tries.
wait_for() {
    local end=$((SECONDS + 60))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}
names() { /usr/bin/python3 "$here/accessible-names.py" "$@" Brindlequay 2>/dev/null; }
reads() { names --selected; }
one_line() { tr '\n\t' '| '; }
# Shows "role<TAB>name" $1 (which may end in "<TAB>selected"), with the keyboard or not.
shows() { reads | sed $'s/\tfocused//' | grep -qxF -e "$1" -e "$1"$'\tselected'; }
has_keyboard() { reads | grep -qxF -e "$1"$'\tfocused' -e "$1"$'\tfocused\tselected'; }
reads_line() { reads | grep -qE "$1"; }
# The screen named $1 is read once it shows "role<TAB>name" $2; then the general check.
screen() {
    local faults
    if ! wait_for shows "$2"; then
        fail "$1: no $(tr '\t' ' ' <<<"$2") on screen: $(reads | one_line)"
    elif faults=$(names --check); then
        pass "$1: every control named, windows as windows"
    else
        fail "$1: $(one_line <<<"$faults")"
    fi
}
# Tab from the control with the keyboard round to it again, in reading order, reaching
# every control; $2..: controls ("role<TAB>name") that must come in this order among
# the stops.
tab_order() {
    local name=$1 stops line i=0
    shift
    local expected=("$@")
    if ! stops=$(names --tab-order); then
        fail "$name, Tab: $(grep '^fault:' <<<"$stops" | one_line)"
        return
    fi
    while IFS= read -r line; do
        ((i < ${#expected[@]})) && [[ $line == "${expected[i]}" ]] && ((i++))
    done <<<"$stops"
    ((i == ${#expected[@]})) && pass "$name: Tab reaches every control in reading order" ||
        fail "$name: Tab stops $(one_line <<<"$stops") miss the order of $(printf '%s\n' "$@" | one_line)"
}

# The stepper named $2 on the tab $1 is a spin button whose value, $3, is what it shows.
stepper_reads() {
    names --values | grep -qxE "spin button"$'\t'"$2("$'\t'"focused)?"$'\t'"value $3" &&
        shows $'label\t'"$2: $3" && pass "$1: the stepper is a spin button with its value" ||
        fail "$1: no spin button \"$2\" with the value $3: $(names --values | one_line)"
}

# Files to find and preview: a folder with a text file and a picture.
mkdir -p "$HOME/Reports"
echo "quarterly numbers" >"$HOME/Reports/report.txt"
/usr/bin/python3 - "$HOME/Reports/chart.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\x00" + b"\xff\x00\x00" * 8 for _ in range(8))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY

# --- the welcome's three steps ----------------------------------------------------------
start_brindlequay first
wait_for has_keyboard $'push button\tGet Started' || fail "welcome: \"Get Started\" has no keyboard"
screen "welcome" $'page tab\tWelcome\tselected'
xdotool key Return
wait_for has_keyboard $'push button\tNext' || fail "setup step: \"Next\" has no keyboard"
screen "setup step" $'page tab\tSetup\tselected'
reads_line $'^push button\tLaunch Brindlequay shortcut: Super\\+Space' ||
    fail "setup step: the recorder is not named after its hotkey: $(reads | one_line)"
tab_order "setup step" $'check box\tLaunch at login' $'push button\tLaunch Brindlequay shortcut: Super+Space' \
    $'push button\tNext'
wait_for has_keyboard $'push button\tNext'
xdotool key Return
wait_for has_keyboard $'push button\tLet\'s Go!' || fail "finish step: \"Let's Go!\" has no keyboard"
screen "finish step" $'page tab\tFinish\tselected'
xdotool key Return

# --- the home screen, results, a folder, the file actions, the preview ------------------
wait_for has_keyboard $'text\tSearch Files or Folders' ||
    fail "home screen: the search field is not named by its placeholder: $(reads | one_line)"
screen "home screen" $'heading\tRecent Searches'
shows $'heading\tFile Manager' || fail "home screen: \"File Manager\" is no heading: $(reads | one_line)"

xdotool type --delay 50 "~/"
screen "results" $'list item\tReports'
xdotool key Down
wait_for has_keyboard $'list\tResults' || fail "results: Down does not give the list the keyboard"
xdotool key Right
screen "a folder being browsed" $'push button\tBack'
wait_for has_keyboard $'list\tResults' || fail "a folder being browsed: the list lost the keyboard"
wait_for shows $'list item\tchart.png\tselected' ||
    fail "a folder being browsed: its first entry is not selected: $(reads | one_line)"

xdotool key ctrl+k
wait_for has_keyboard $'list\tActions' || fail "file actions: the list of actions has no keyboard"
screen "file actions" $'text\tSearch actions'
xdotool key Escape
wait_for has_keyboard $'list\tResults' || fail "file actions: the list did not get the keyboard back"

xdotool key space
screen "preview" $'image\tchart.png'
xdotool key space
wait_for has_keyboard $'list\tResults' || fail "preview: the list did not get the keyboard back"

# --- the settings tabs and the Acknowledgements sheet -----------------------------------
xdotool key ctrl+comma
wait_for has_keyboard $'page tab list\tGeneral' || fail "Settings did not open with the keyboard"
screen "Settings, General" $'push button\tLaunch Brindlequay shortcut: Super+Space'
reads_line $'^push button\tFile Manager Windows shortcut: ' || fail "General: $(reads | one_line)"
shows $'push button\tClear shortcut' || fail "General: no \"Clear shortcut\": $(reads | one_line)"
tab_order "General" $'check box\tLaunch at login' $'check box\tShow Tray Icon' \
    $'push button\tLaunch Brindlequay shortcut: Super+Space' $'push button\tClear shortcut'
xdotool key ctrl+Tab
screen "Settings, Search" $'spin button\tRecent searches limit'
stepper_reads "Search" "Recent searches limit" 5
tab_order "Search" $'check box\tSearch in file contents' $'push button\tHelp' \
    $'spin button\tRecent searches limit' $'push button\tHelp'
xdotool key ctrl+Tab
screen "Settings, Search filters" $'list\tPath rules'
xdotool key ctrl+Tab
screen "Settings, File System" $'radio button\tBy name'
xdotool key ctrl+Tab
screen "Settings, Home Screen" $'spin button\tNumber of favorites to show'
stepper_reads "Home Screen" "Number of favorites to show" 3
tab_order "Home Screen" $'spin button\tNumber of favorites to show'
xdotool key ctrl+Tab
screen "Settings, About" $'push button\tAcknowledgements'
tab_order "About" $'push button\tCopy path' $'push button\tAcknowledgements'
names --tab-to $'push button\tAcknowledgements' >/dev/null ||
    fail "About: Tab never reaches \"Acknowledgements\""
xdotool key space
screen "Acknowledgements" $'push button\tClose'

finish
