#!/usr/bin/env bash
# The launcher's main road under its own X server and session bus, as a user walks it:
# the hotkey, part of a file's name typed, the list showing the file, Return opening it
# with the desktop's default application (a test application registered in a test
# mimeapps.list), Ctrl+Return revealing it in a file manager (a fake one on the test's
# bus), and another window taking the focus hiding the panel. Runs inside
# run-isolated.sh, so HOME and the XDG folders are fresh.
set -uo pipefail

program=$1
fake_file_manager=$2
# shellcheck source=e2e-common.sh
source "$(dirname "$0")/e2e-common.sh"
need_session_bus
unset XDG_CURRENT_DESKTOP

# --- the user's files, settings and default application -------------------------------
mkdir -p "$HOME/Work/Reports" "$HOME/Music"
target="$HOME/Work/Reports/quarterly-zebra-figures.txt"
printf 'Q3 figures\n' >"$target"
printf 'other\n' >"$HOME/Work/notes.txt"
printf 'tune\n' >"$HOME/Music/zebra-crossing.ogg"

store_onboarding_done

opened="$work/opened"
cat >"$work/recorder" <<RECORDER
#!/bin/sh
printf '%s\n' "\$@" >>"$opened"
RECORDER
chmod +x "$work/recorder"
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/bq-e2e-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$work/recorder %f
MimeType=text/plain;
DESKTOP
printf '[Default Applications]\ntext/plain=bq-e2e-recorder.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/local/share:/usr/share"

# --- a file manager on the run's own session bus ---------------------------------------
revealed="$work/revealed"
"$fake_file_manager" "$DBUS_SESSION_BUS_ADDRESS" "$revealed" >"$work/fm.out" 2>"$work/fm.log" &
pids+=($!)
wait_until grep -q ready "$work/fm.out" || { echo "the fake file manager did not start"; exit 1; }

clipboard_uris() { xclip -o -selection clipboard -t text/uri-list 2>/dev/null; }
target_uri="file://$target"

start_brindlequay launcher
wait_until came_up || { echo "the program did not come up"; exit 1; }

# --- the hotkey, then part of the file's name ------------------------------------------
focus_elsewhere
xdotool key super+space
if wait_until panel_focused; then
    pass "Super+Space shows the panel, focused"
else
    fail "Super+Space does not show a focused panel"
fi

# The index crawls the fresh home folder at launch; the first search may come too early,
# so the name is typed again until the list holds the file (Down moves into the list and
# the copy command puts the selected row's file on the clipboard).
shows_target() {
    xdotool key ctrl+a BackSpace
    xdotool type --delay 30 "zebra-fig"
    sleep 0.8
    xdotool key Down ctrl+c
    sleep 0.2
    if [[ $(clipboard_uris) == *"$target_uri"* ]]; then
        return 0
    fi
    xdotool key ctrl+f
    return 1
}
found=0
for ((attempt = 0; attempt < 20; attempt++)); do
    if shows_target; then
        found=1
        break
    fi
    sleep 0.5
done
((found)) && pass "typing part of the name lists the file" || fail "the list never showed the file"

# --- Return opens it with the default application --------------------------------------
xdotool key Return
if wait_until grep -qx "$target" "$opened" 2>/dev/null; then
    pass "Return opens the file with the default application"
else
    fail "Return did not open the file (opened: $(cat "$opened" 2>/dev/null))"
fi

# --- Ctrl+Return reveals it in the file manager ----------------------------------------
panel_focused || xdotool windowfocus "$(panel)"
wait_until panel_focused
xdotool key ctrl+Return
if wait_until grep -qx "$target_uri" "$revealed" 2>/dev/null; then
    pass "Ctrl+Return reveals the file in the file manager"
else
    fail "Ctrl+Return did not reveal the file (revealed: $(cat "$revealed" 2>/dev/null))"
fi

# --- another window takes the focus: the panel hides -----------------------------------
focus_elsewhere || fail "could not focus another window"
wait_until panel_hidden && pass "focusing another window hides the panel" ||
    fail "the panel stays after focus left"

finish
