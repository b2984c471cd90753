#!/usr/bin/env bash
# The home screen and the file actions as a user reaches them, keyboard only: a recent
# search lists its folder, Ctrl+K opens the actions palette whose "Copy" puts the file on
# the clipboard, and Super+Ctrl+T makes a result a favourite that the home screen shows.
set -uo pipefail

program=$1
# shellcheck source=e2e-common.sh
source "$(dirname "$0")/e2e-common.sh"

mkdir -p "$HOME/Downloads" "$HOME/Desktop"
echo downloaded >"$HOME/Downloads/from-downloads.txt"
echo desktop >"$HOME/Desktop/from-desktop.txt"
store_onboarding_done

# The URI of the file the clipboard holds, as a file manager would paste it.
clipboard() { xclip -o -selection clipboard -t text/uri-list 2>/dev/null | tr -d '\r'; }
clipboard_is() { [[ $(clipboard) == "$1" ]]; }
uri() { echo "file://$1"; }

# Opens the palette on the selected result and runs "Copy" by typing: the first Return
# selects the first match and moves to the list, the second runs it.
copy_selected() {
    xclip -selection clipboard -i /dev/null
    xdotool key ctrl+k
    sleep 0.5 # the palette gives its list the keyboard a turn after it opens
    xdotool type --delay 50 cop
    xdotool key Return
    sleep 0.3
    xdotool key Return
    sleep 0.3
}

# Back to the home screen (Ctrl+N), with the list's first row selected and focused: Up
# climbs the list to its first row and then into the search box, Down comes back.
home_first_row() {
    xdotool key ctrl+n
    sleep 0.5
    xdotool key Up Up Up Up Up Up Up Up
    sleep 0.2
    xdotool key Down
    sleep 0.2
}

start_brindlequay actions
wait_until xdotool search --name '^Qt Selection Owner for brindlequay$' >/dev/null ||
    fail "the program did not come up"
xdotool key super+space
wait_until panel_focused || fail "Super+Space does not show a focused panel"
sleep 0.5

# --- the home screen: its first two rows are the seeded recent searches ------------------
first="" second=""
xdotool key Down Return # into the home list, run its first row
sleep 1
copy_selected
if wait_until eval '[[ -n $(clipboard) ]]'; then
    first=$(clipboard)
    case $first in
    "$(uri "$HOME/Downloads/from-downloads.txt")" | "$(uri "$HOME/Desktop/from-desktop.txt")")
        pass "a recent search on the home screen lists its folder; Ctrl+K, cop, Return copies" ;;
    *) fail "unexpected clipboard after the first recent search: $first" ;;
    esac
else
    fail "Ctrl+K, cop, Return put nothing on the clipboard"
fi

home_first_row
xdotool key Down Return
sleep 1
copy_selected
wait_until eval '[[ -n $(clipboard) ]]' && second=$(clipboard)
if [[ -n $first && -n $second && $first != "$second" ]] &&
    [[ "$first $second" == *from-downloads.txt* && "$first $second" == *from-desktop.txt* ]]; then
    pass "the home screen shows both ~/Downloads and ~/Desktop"
else
    fail "the two recent searches did not list ~/Downloads and ~/Desktop ($first, $second)"
fi

# Ctrl+K from the focused search box: the field's own Ctrl+K must not swallow it.
xdotool key ctrl+f
sleep 0.3
copy_selected
wait_until eval '[[ -n $(clipboard) ]]' && pass "Ctrl+K reaches the palette from the search box" ||
    fail "Ctrl+K in the search box did not open the palette"

# --- Super+Ctrl+T: the selected result becomes a favourite the home screen shows --------
favourite=$(clipboard)
[[ -n $favourite ]] || fail "no result selected to make a favourite of"
xdotool key ctrl+super+t
sleep 0.5
# The favourite is the home screen's first row: Right browses it, listing that one file.
home_first_row
xdotool key Right
sleep 1
copy_selected
if [[ -n $favourite ]] && wait_until clipboard_is "$favourite"; then
    pass "Super+Ctrl+T makes a favourite that the home screen shows first"
else
    fail "the home screen's first row is not the new favourite ($(clipboard) != $favourite)"
fi

finish
