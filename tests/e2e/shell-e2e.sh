#!/usr/bin/env bash
# Starts the real brindlequay on its own X server and uses it as a person would:
# the launch hotkey, focus moving to another window, a second launch, the tray
# menu's Quit. Runs inside run-isolated.sh, so HOME and the XDG folders are fresh.
set -uo pipefail

program=$1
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

# --- an X server of our own, and the session the program expects there ------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_until test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
screen_w=1600 screen_h=1200
defaults="$XDG_CONFIG_HOME/Brindlequay/defaults.ini"

# The tray host waits about ten seconds for a window manager before it gives up and
# starts; it comes up while the first scenarios run.
tint2 >"$work/tint2.log" 2>&1 &
pids+=($!)

# Another program's window to move the focus to.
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

# The visible 800-pixel-wide window of the program: the launcher panel.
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

panel_centred() {
    local p geometry x y w h
    p=$(panel) || return 1
    geometry=$(xdotool getwindowgeometry --shell "$p")
    x=$(sed -n 's/^X=//p' <<<"$geometry")
    y=$(sed -n 's/^Y=//p' <<<"$geometry")
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    ((x == (screen_w - w) / 2 && y == (screen_h - h) / 2)) ||
        { echo "panel at $x,$y size ${w}x$h"; return 1; }
}

focus_elsewhere() {
    xdotool windowfocus "$elsewhere"
    wait_until elsewhere_focused
}

running() { kill -0 "$bq_pid" 2>/dev/null; }
ended() { ! running; }

# --- 1. first run: the onboarding panel comes up by itself and stays -----------------
start_brindlequay first
if wait_until panel_focused; then
    pass "first run shows the panel, focused"
    panel_centred && pass "panel centred" || fail "panel not centred"
else
    fail "first run shows no focused panel"
fi
focus_elsewhere || fail "could not focus another window"
sleep 1 # the panel must still be there after the focus change has settled
panel_visible && pass "during onboarding the panel stays when focus leaves" ||
    fail "the panel hid during onboarding"

# A crash leaves the socket behind; the next start must not be blocked by it.
kill -KILL "$bq_pid"
wait "$bq_pid" 2>/dev/null
[[ -S "$XDG_RUNTIME_DIR/brindlequay-$(id -u).socket" ]] || fail "no socket left to test a crash with"

# --- 2. onboarding done: nothing shown until asked ------------------------------------
mkdir -p "$(dirname "$defaults")"
printf '[General]\nappSettings="{\\"showMenuBarIcon\\":true,\\"onboarding\\":5,\\"selectedSettingsTab\\":0}"\n' \
    >"$defaults"
start_brindlequay second
wait_until xdotool search --name '^Qt Selection Owner for brindlequay$' >/dev/null ||
    fail "second start did not come up after the crash"
sleep 1
running && panel_hidden && pass "with onboarding done nothing shows at start" ||
    fail "panel shown at start although onboarding is done"

# The launch hotkey: Control-Space, which is Super+Space here.
focus_elsewhere
xdotool key super+space
if wait_until panel_focused; then
    pass "Super+Space shows the panel, focused"
    panel_centred && pass "panel centred after the hotkey" || fail "panel not centred after the hotkey"
else
    fail "Super+Space does not show a focused panel"
fi

focus_elsewhere || fail "could not focus another window"
wait_until panel_hidden && pass "focusing another window hides the panel" ||
    fail "the panel stays after focus left"

# --- 3. a second launch shows the running program's panel -----------------------------
if "$program" >"$work/second-launch.log" 2>&1; then
    pass "second launch exits at once"
else
    fail "second launch failed"
fi
wait_until panel_focused && pass "second launch shows the panel, focused" ||
    fail "second launch does not show the panel"
running || fail "the first instance went away"

# --- 4. the tray menu's Quit ----------------------------------------------------------
tray_icon() {
    # Our icon, embedded in the host's tray: a small visible window of ours.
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

if wait_until tray_icon >/dev/null; then
    icon=$(tray_icon)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    if wait_until menu_open; then
        pass "clicking the tray icon opens the menu"
        xdotool key ctrl+q
        if wait_until ended; then
            wait "$bq_pid"
            status=$?
            ((status == 0)) && pass "Ctrl+Q in the tray menu quits" ||
                fail "the program ended with status $status on Quit"
        else
            fail "Ctrl+Q did not quit"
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
    exit 1
fi
exit 0
