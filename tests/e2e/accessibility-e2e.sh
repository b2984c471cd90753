#!/usr/bin/env bash
# Every screen as a screen reader meets it (AT-SPI, read by accessible-names.py --check):
# the welcome's three steps, the home screen, results, the file actions, the preview and
# the six settings tabs. On each, no window may be a nameless filler and no control that
# takes the keyboard may be without a name or of a nameless kind. Runs inside
# run-isolated.sh, with-display.sh and a session bus of its own, under openbox.
set -uo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-common.sh
source "$here/e2e-common.sh"
need_screen_reader
start_window_manager

reads() { /usr/bin/python3 "$here/accessible-names.py" "$@" Brindlequay 2>/dev/null; }
shows() { reads | grep -qxF -e "$1" -e "$1"$'\tfocused'; }
has_keyboard() { reads | grep -qxF "$1"$'\tfocused'; }
# Runs the check on what is on screen now, as the screen named $1.
check_screen() {
    local faults
    if faults=$(/usr/bin/python3 "$here/accessible-names.py" --check Brindlequay 2>&1); then
        pass "$1: every control is named, no window is a filler"
    else
        fail "$1: $(tr '\n' '|' <<<"$faults")"
    fi
}

# Files to find and preview: a text file, a picture and a folder in the home folder.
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
wait_until has_keyboard $'push button\tGet Started' || fail "no \"Get Started\" with the keyboard"
wait_until shows $'page tab\tWelcome' || fail "the steps are no tabs: $(reads | tr '\n\t' '| ')"
check_screen "welcome"
xdotool key Return
wait_until has_keyboard $'push button\tNext' || fail "no \"Next\" with the keyboard"
reads | grep -q $'^push button\tLaunch Brindlequay shortcut: ' ||
    fail "the setup step's recorder is not named after its hotkey"
check_screen "setup step"
xdotool key Return
wait_until has_keyboard $'push button\tLet\'s Go!' || fail "no \"Let's Go!\" with the keyboard"
check_screen "finish step"
xdotool key Return

# --- the home screen, results, the file actions, the preview ----------------------------
wait_until has_keyboard $'text\tSearch Files or Folders' ||
    fail "the search field is not named: $(reads | tr '\n\t' '| ')"
xdotool key Down
wait_until reads | grep -q $'^heading\tRecent Searches' ||
    fail "the home screen's sections are no headings"
check_screen "home screen"
xdotool key ctrl+f
xdotool type --delay 50 "~/Reports/"
wait_until shows $'list item\treport.txt' || fail "no results: $(reads | tr '\n\t' '| ')"
check_screen "results"
xdotool key Down
wait_until has_keyboard $'list item\tchart.png' || wait_until reads | grep -q $'\tfocused$'
xdotool key ctrl+k
wait_until reads | grep -q $'^text\t.*\tfocused$' || fail "the file actions did not open"
check_screen "file actions"
xdotool key Escape
wait_until has_keyboard $'list item\tchart.png' || fail "the list did not get the keyboard back"
xdotool key space
wait_until shows $'label\tchart.png' || fail "the preview does not name its image: $(reads | tr '\n\t' '| ')"
check_screen "preview"
xdotool key space

# --- the settings tabs --------------------------------------------------------------
xdotool key ctrl+comma
wait_until shows $'page tab\tGeneral' || fail "Settings did not open"
for tab in General Search "Search filters" "File System" "Home Screen" About; do
    wait_until shows $'page tab\t'"$tab" || fail "no tab \"$tab\""
    check_screen "Settings, $tab"
    xdotool key ctrl+Tab
done

finish
