# Shared by the end-to-end scripts (sourced): another program's window, and ways to start
# and find the program's panel. Runs inside run-isolated.sh (fresh HOME and XDG folders)
# and tests/support/with-display.sh (an X server of its own).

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

export QT_QPA_PLATFORM=xcb XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
defaults="$XDG_CONFIG_HOME/Brindlequay/defaults.ini"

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
panel_focused() { local p; p=$(panel) && [[ $(xdotool getwindowfocus 2>/dev/null) == "$p" ]]; }

# The program's icon embedded in the tray host (a small visible window of ours), and its
# menu when open.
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

store_onboarding_done() {
    mkdir -p "$(dirname "$defaults")"
    printf '[General]\nappSettings="{\\"showMenuBarIcon\\":true,\\"onboarding\\":5,\\"selectedSettingsTab\\":0}"\n' \
        >"$defaults"
}

finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        for f in "$work"/*.log; do
            echo "--- $f"
            cat "$f"
        done
        exit 1
    fi
    exit 0
}
