# The harness every end-to-end script sources: a work folder cleaned up at exit, checks
# that count failures, polling, another program's window, a tray host, and ways to start
# the program and find its panel and tray icon. Expects $program; runs inside
# run-isolated.sh (fresh HOME and XDG folders) and tests/support/with-display.sh (an X
# server of its own), as brindlequay_e2e registers it.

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
unset WAYLAND_DISPLAY
defaults="$XDG_CONFIG_HOME/Brindlequay/defaults.ini"

xmessage -name elsewhere -geometry +20+20 "another program" >/dev/null 2>&1 &
pids+=($!)
wait_until xdotool search --name '^elsewhere$' >/dev/null || { echo "no other window"; exit 1; }
elsewhere=$(xdotool search --name '^elsewhere$' | head -n1)

# For a script registered with a session bus of its own (dbus-run-session); without
# one, run-isolated.sh leaves the program none.
need_session_bus() {
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run me inside dbus-run-session"; exit 1; }
}

elsewhere_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$elsewhere" ]]; }
focus_elsewhere() {
    xdotool windowfocus "$elsewhere"
    wait_until elsewhere_focused
}

# A tray host for the program's icon. It waits about ten seconds for a window manager
# before it gives up and starts, so a script starts it early and lets it come up while
# the first scenarios run.
start_tray_host() {
    tint2 >"$work/tint2.log" 2>&1 &
    pids+=($!)
}

bq_pid=""
# Starts the program in the background, logging to a file named after $1; further
# arguments go to the program.
start_brindlequay() {
    "$program" "${@:2}" >"$work/brindlequay-$1.log" 2>&1 &
    bq_pid=$!
    pids+=("$bq_pid")
}
stop_brindlequay() {
    kill "$bq_pid" 2>/dev/null
    wait "$bq_pid" 2>/dev/null
}
running() { kill -0 "$bq_pid" 2>/dev/null; }
ended() { ! running; }
# Checks that the program ends, with status 0, after what $1 names.
expect_quit() {
    local status
    if wait_until ended; then
        wait "$bq_pid"
        status=$?
        ((status == 0)) && pass "$1 quits" || fail "the program ended with status $status on $1"
    else
        fail "$1 did not quit"
    fi
}
# The program is up once it owns its clipboard selection window.
came_up() { xdotool search --name '^Qt Selection Owner for brindlequay$' >/dev/null; }

# The first visible window that `xdotool search --onlyvisible ARGS...` finds whose
# geometry matches PATTERN (an extended regular expression).
visible_window() {
    local pattern=$1 w
    shift
    for w in $(xdotool search --onlyvisible "$@" 2>/dev/null); do
        if xdotool getwindowgeometry "$w" 2>/dev/null | grep -Eq "$pattern"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# The visible 800-pixel-wide window of the program: the launcher panel.
panel() { visible_window 'Geometry: 800x' --name '^Brindlequay$'; }
panel_visible() { panel >/dev/null; }
panel_hidden() { ! panel >/dev/null; }
panel_focused() { local p; p=$(panel) && [[ $(xdotool getwindowfocus 2>/dev/null) == "$p" ]]; }

# The panel stands in the middle of the screen, whatever size the display was given.
panel_centred() {
    local p screen_w screen_h X Y WIDTH HEIGHT SCREEN WINDOW
    p=$(panel) || return 1
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    eval "$(xdotool getwindowgeometry --shell "$p")"
    ((X == (screen_w - WIDTH) / 2 && Y == (screen_h - HEIGHT) / 2)) ||
        { echo "panel at $X,$Y size ${WIDTH}x$HEIGHT on a ${screen_w}x$screen_h screen"; return 1; }
}

# The program's icon embedded in the tray host (a small visible window of ours), and its
# menu when open.
tray_icon() { visible_window 'Geometry: [0-9]{1,2}x[0-9]{1,2}$' --class '^brindlequay$'; }
# Clicks the tray icon with button $1 (default 1, the left); succeeds once its menu is open.
open_tray_menu() {
    local icon X Y WIDTH HEIGHT SCREEN WINDOW
    icon=$(tray_icon) || return 1
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "${1:-1}"
    wait_until menu_open
}
# The program's open menu: a visible popup (override-redirect) window of ours, other
# than the panel. A menu shown as a window of its own is not one.
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --class '^brindlequay$' 2>/dev/null); do
        xdotool getwindowgeometry "$w" 2>/dev/null | grep -Eq 'Geometry: [0-9]{3}x[0-9]{2,3}$' &&
            ! xdotool getwindowgeometry "$w" | grep -q 'Geometry: 800x' &&
            xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
            echo "$w" && return 0
    done
    return 1
}
menu_open() { menu_window >/dev/null; }
close_menu() {
    xdotool key Escape
    wait_until eval '! menu_open'
}
# The open menu opens from the pointer: the pointer is on its top or bottom edge (it opens
# upwards where the screen ends below), within its width (pushed sideways where the screen
# ends beside it).
menu_at_pointer() {
    local menu X Y WIDTH HEIGHT SCREEN WINDOW menu_x menu_y
    menu=$(menu_window) || { echo "no menu open"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    menu_x=$X menu_y=$Y
    eval "$(xdotool getmouselocation --shell)"
    ((X >= menu_x - 1 && X <= menu_x + WIDTH + 1)) &&
        ((Y - menu_y <= 1 && menu_y - Y <= 1 || Y - menu_y - HEIGHT <= 1 && menu_y + HEIGHT - Y <= 1)) ||
        { echo "menu at $menu_x,$menu_y (${WIDTH}x$HEIGHT), pointer at $X,$Y"; return 1; }
}

# Settings as left by a finished onboarding, so that the program starts quietly.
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
