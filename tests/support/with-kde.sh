#!/usr/bin/env bash
# Runs a command inside a headless KDE Plasma session of its own on Wayland: a private
# session bus, KWin on a virtual output with its Xwayland, kded5, and the desktop portal
# with KDE's backend (started by the bus, as in a session). Everything goes when the
# command ends. The command finds WAYLAND_DISPLAY, DISPLAY, DBUS_SESSION_BUS_ADDRESS,
# XDG_CURRENT_DESKTOP=KDE and KDE_FULL_SESSION set, and BQ_KDE_LOGS naming the folder
# of the session's logs.
set -u
work_prefix=bq-kde wait_seconds=30
# shellcheck source=e2e-harness.sh
source "$(dirname "$0")/e2e-harness.sh"


in_background session-bus dbus-daemon --session --nofork \
    --address="unix:path=$work/session_bus_socket"
wait_until test -S "$work/session_bus_socket" || fail_start "the session bus did not come up"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session_bus_socket"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the program picks its platform as on a desktop
# Xwayland's socket lives there; a machine with no X server yet has none.
[[ -d /tmp/.X11-unix ]] || mkdir -m 1777 /tmp/.X11-unix 2>/dev/null

# kwin_wayland carries a file capability (CAP_SYS_NICE) that a container refuses with
# EPERM at exec; a copy has none.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
wayland="bq-kde-$$"
# KWin starts the program given after the options once Xwayland is up, with the
# session's displays in its environment.
# Fake input (the tests' keys) is granted only to programs KWin knows by a desktop
# entry of theirs; a session of its own grants it to any.
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in_background kwin "$work/kwin_wayland" --virtual --xwayland --width 1600 --height 1000 \
    --socket "$wayland" --no-lockscreen "sh -c 'env >$work/session.env'"
wait_until test -s "$work/session.env" || fail_start "kwin_wayland did not come up"
export WAYLAND_DISPLAY="$wayland"
DISPLAY=$(grep '^DISPLAY=' "$work/session.env" | cut -d= -f2)
export DISPLAY
[[ -n $DISPLAY ]] || fail_start "kwin_wayland started no Xwayland"
# As Plasma's start does: what the bus starts (the portal's KDE backend) finds the session.
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP \
    KDE_FULL_SESSION XDG_SESSION_TYPE XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME \
    XDG_CACHE_HOME || fail_start "the bus took no environment"
wait_until on_session_bus org.kde.kglobalaccel || fail_start "KWin runs no global shortcuts"
in_background kded5 kded5
wait_until on_session_bus org.kde.kded5 || fail_start "kded5 did not come up"
# KDE's backend is started here rather than by the bus, so that it goes with the session:
# it outlives a bus that ends.
in_background portal-kde /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
wait_until on_session_bus org.freedesktop.impl.portal.desktop.kde ||
    fail_start "KDE's portal backend did not come up"
in_background portal /usr/libexec/xdg-desktop-portal
wait_until on_session_bus org.freedesktop.portal.Desktop || fail_start "the portal did not come up"
export BQ_KDE_LOGS="$work"

"$@"
