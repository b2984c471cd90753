# What the X11 end-to-end scripts share, on top of tests/support/e2e-harness.sh: the
# program as an X11 client, another program's window, a tray host and a window manager,
# and ways to find the panel, the tray icon and its menu. Expects $program; runs inside
# run-isolated.sh (fresh HOME and XDG folders) and tests/support/with-display.sh (an X
# server of its own), as brindlequay_e2e registers it.

# shellcheck source=../support/e2e-harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e-harness.sh"

export QT_QPA_PLATFORM=xcb XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY
defaults="$XDG_CONFIG_HOME/Brindlequay/defaults.ini"

in_background elsewhere xmessage -name elsewhere -geometry +20+20 "another program"
wait_until xdotool search --name '^elsewhere$' >/dev/null || { echo "no other window"; exit 1; }
elsewhere=$(xdotool search --name '^elsewhere$' | head -n1)

# For a script registered with a session bus of its own (dbus-run-session); without
# one, run-isolated.sh leaves the program none.
need_session_bus() {
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run me inside dbus-run-session"; exit 1; }
}
# For a script that reads the screens as a screen reader does (AT-SPI), over that bus.
need_screen_reader() {
    need_session_bus
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

elsewhere_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$elsewhere" ]]; }
focus_elsewhere() {
    xdotool windowfocus "$elsewhere"
    wait_until elsewhere_focused
}

# A tray host for the program's icon. It waits about ten seconds for a window manager
# before it gives up and starts, so a script starts it early and lets it come up while
# the first scenarios run.
start_tray_host() { in_background tint2 tint2; }

# A window manager (openbox), as on a desktop, up before the caller goes on.
start_window_manager() {
    in_background openbox openbox
    wait_until wm_running || { echo "openbox did not start"; exit 1; }
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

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

# Clicks the panel's gear, which sits 30 by 20 points in from its lower right corner.
click_gear() {
    local X Y WIDTH HEIGHT SCREEN WINDOW scale
    eval "$(xdotool getwindowgeometry --shell "$(panel)")"
    scale=$((WIDTH / 800))
    xdotool mousemove $((X + WIDTH - 30 * scale)) $((Y + HEIGHT - 20 * scale)) click 1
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
