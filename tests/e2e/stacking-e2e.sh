#!/usr/bin/env bash
# What the panel opens comes to the front, and the keyboard is never left nowhere: the
# real program under a window manager (openbox), driven with xdotool, the stacking read
# from the window manager's _NET_CLIENT_LIST_STACKING and the focus from the server.
#   Return on a file opens it in its default application (a GTK program, as editors
#   are), whose window has the keyboard and stands above the panel, which hides;
#   Ctrl+Return shows it in the file manager, whose window comes to the front the same
#   way; Space previews it above the panel; Space, Escape or a letter in the preview
#   give the panel back the keyboard, and the letter goes to the search; Return on a
#   file no application opens says so under the list and on standard error, and the
#   panel stays. After each action the focus and the stacking (bottom to top) are
#   printed as "state:".
set -uo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-common.sh
source "$here/e2e-common.sh"
need_screen_reader
start_window_manager
store_onboarding_done

mkdir -p "$HOME/Work"
printf 'Q3 figures\n' >"$HOME/Work/zebra-report.txt"
printf 'notes\n' >"$HOME/Work/zebra-rest.txt"
printf '\0\1\2\3\376\377' >"$HOME/Work/mystery data.bqx"

opened="$work/opened"
install_default_editor "$opened"

# The window manager's stacking, bottom to top.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,//g'; }
# Window $1 stands above window $2 (ids as xdotool gives them).
stands_above() {
    local order i upper=-1 lower=-1
    read -ra order < <(stacking)
    for i in "${!order[@]}"; do
        ((order[i] == $1)) && upper=$i
        ((order[i] == $2)) && lower=$i
    done
    ((lower >= 0 && upper > lower))
}
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
focused_is() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
focused_name() { xdotool getwindowfocus getwindowname 2>/dev/null; }
state() {
    local w names=()
    for w in $(stacking); do
        names+=("$(xdotool getwindowname "$w" 2>/dev/null)")
    done
    echo "state: after $1: focus $(focused_name); stacking $(IFS='|' && echo "${names[*]}")"
}
copied() { xclip -o -selection clipboard -t text/uri-list 2>/dev/null; }

# Shows the panel with the keyboard and the file "$1" in ~/Work selected in the list: the
# copy command puts the selected row's file on the clipboard once the list shows it.
select_in_panel() {
    local attempt
    panel_focused || xdotool key super+space
    wait_until panel_focused || { fail "no focused panel for $1"; return 1; }
    for ((attempt = 0; attempt < 20; attempt++)); do
        xdotool key ctrl+f # the search box, its text selected
        xdotool type --delay 30 "~/Work/$1"
        sleep 0.5
        xdotool key Down ctrl+c
        sleep 0.2
        [[ $(copied) == *"/Work/$1"* ]] && return 0
    done
    fail "the list never showed $1"
    return 1
}

start_brindlequay stacking
wait_until came_up || { echo "the program did not come up"; exit 1; }
focus_elsewhere

# --- Space: the preview over the panel; Space, Escape or a letter in it: the panel has the
# keyboard; the letter searches anew ---------------------------------------------------------
select_in_panel zebra-re # its first row: zebra-report.txt
p=$(panel)
preview_name=zebra-report.txt # WM_NAME; the window manager shows "… — Brindlequay"
for closing in space Escape s; do
    xdotool key space
    if ! wait_until window_named "$preview_name" >/dev/null; then
        fail "Space showed no preview"
        break
    fi
    preview=$(window_named "$preview_name")
    wait_until focused_is "$preview" && pass "Space: the preview has the keyboard" ||
        fail "Space: the keyboard is with $(focused_name)"
    state Space
    stands_above "$preview" "$p" && pass "Space: the preview stands above the panel" ||
        fail "Space: the preview is below the panel ($(stacking); preview $preview, panel $p)"
    xdotool key "$closing"
    wait_until eval '! window_named "$preview_name" >/dev/null' || fail "$closing left the preview up"
    wait_until panel_focused && pass "$closing in the preview: the panel is up with the keyboard" ||
        fail "$closing in the preview: panel $(panel_visible && echo shown || echo hidden), keyboard with $(focused_name)"
    state "$closing in the preview"
    sleep 1 # a late refusal would show by now
    panel_focused || fail "the panel lost the keyboard after $closing closed the preview"
done
# "s" made "~/Work/zebra-res", whose one row is the other file.
wait_until eval 'xdotool key Down ctrl+c && sleep 0.2 && [[ $(copied) == */Work/zebra-rest.txt* ]]' &&
    pass "a letter typed in the preview searches anew" ||
    fail "the list after a letter typed in the preview holds $(copied)"

# --- Return on a file nothing opens: said under the list, the panel stays ------------------
select_in_panel mystery
xdotool key Return
said="No application is set to open files of the kind “unknown” (application/octet-stream)."
wait_until grep -qF "$said" "$work/brindlequay-stacking.log" &&
    pass "Return on a file nothing opens says so on standard error" ||
    fail "nothing said of the file no application opens"
reads_failure() { /usr/bin/python3 "$here/accessible-names.py" Brindlequay 2>/dev/null | grep -qF "$said"; }
wait_until reads_failure && pass "and under the list" || fail "no failure line on the panel"
panel_focused && pass "the panel stays with the keyboard" || fail "the panel left"

# The key $1 (Return, ctrl+Return) on the selected file gives the window named $2 the
# keyboard, and the panel hides; its program, whose record is $3, got a startup
# identifier carrying the time, so that the window manager lets it take the focus.
comes_to_front() {
    local title=$2
    xdotool key "$1"
    if ! wait_until window_named "$2" >/dev/null; then
        fail "$1 showed no window \"$2\" (record: $(cat "$3" 2>/dev/null))"
        return
    fi
    # By its name: the first window search may find another of the toolkit's windows
    # before the one the window manager focuses.
    wait_until eval '[[ $(focused_name) == "$title" ]]' && pass "$1: \"$2\" has the keyboard" ||
        fail "$1: the keyboard is with $(focused_name)"
    state "$1"
    wait_until panel_hidden && pass "$1: the panel hides" || fail "$1: the panel stays up"
    grep -q $'\t.*_TIME[1-9]' "$3" && pass "$1: a startup identifier with the time" ||
        fail "$1: startup identifier: $(cut -f2 "$3")"
}

# --- Ctrl+Return: the file manager in front ------------------------------------------------
in_background file-manager "$here/../support/revealed-window.py" "$work/revealed"
wait_until grep -qx ready "$work/file-manager.log" || fail "the file manager did not come up"
select_in_panel zebra-report
comes_to_front ctrl+Return revealed "$work/revealed"

# --- Return: the opened application in front -----------------------------------------------
select_in_panel zebra-report
comes_to_front Return opened "$opened"

finish
