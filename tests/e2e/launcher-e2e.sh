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
work=$(mktemp -d "${TMPDIR:-/tmp}/bq-launcher-e2e.XXXXXX")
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

# --- the user's files, settings and default application -------------------------------
mkdir -p "$HOME/Work/Reports" "$HOME/Music"
target="$HOME/Work/Reports/quarterly-zebra-figures.txt"
printf 'Q3 figures\n' >"$target"
printf 'other\n' >"$HOME/Work/notes.txt"
printf 'tune\n' >"$HOME/Music/zebra-crossing.ogg"

mkdir -p "$XDG_CONFIG_HOME/Brindlequay"
printf '[General]\nappSettings="{\\"showMenuBarIcon\\":true,\\"onboarding\\":5,\\"selectedSettingsTab\\":0}"\n' \
    >"$XDG_CONFIG_HOME/Brindlequay/defaults.ini"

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

# --- an X server and a session bus of our own, a file manager on it ------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_until test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP

dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
wait_until test -s "$work/bus" || { echo "dbus-daemon did not start"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

revealed="$work/revealed"
"$fake_file_manager" "$DBUS_SESSION_BUS_ADDRESS" "$revealed" >"$work/fm.out" 2>"$work/fm.log" &
pids+=($!)
wait_until grep -q ready "$work/fm.out" || { echo "the fake file manager did not start"; exit 1; }

# Another program's window to move the focus to.
xmessage -name elsewhere -geometry +20+20 "another program" >/dev/null 2>&1 &
pids+=($!)
wait_until xdotool search --name '^elsewhere$' >/dev/null || { echo "no other window"; exit 1; }
elsewhere=$(xdotool search --name '^elsewhere$' | head -n1)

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
panel_hidden() { ! panel >/dev/null; }
panel_focused() { local p; p=$(panel) && [[ $(xdotool getwindowfocus 2>/dev/null) == "$p" ]]; }
elsewhere_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$elsewhere" ]]; }
clipboard_uris() { xclip -o -selection clipboard -t text/uri-list 2>/dev/null; }
target_uri="file://$target"

"$program" >"$work/brindlequay.log" 2>&1 &
bq_pid=$!
pids+=("$bq_pid")
wait_until xdotool search --name '^Qt Selection Owner for brindlequay$' >/dev/null ||
    { echo "the program did not come up"; exit 1; }

# --- the hotkey, then part of the file's name ------------------------------------------
xdotool windowfocus "$elsewhere"
wait_until elsewhere_focused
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
xdotool windowfocus "$elsewhere"
wait_until elsewhere_focused || fail "could not focus another window"
wait_until panel_hidden && pass "focusing another window hides the panel" ||
    fail "the panel stays after focus left"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    for f in "$work"/*.log; do
        echo "--- $f"
        cat "$f"
    done
    exit 1
fi
exit 0
