#!/usr/bin/env bash
# Runs a command inside a headless GNOME Shell of its own: a private system bus
# (gnome-shell dies at start without one), a private session bus, gnome-shell, and
# gsd-media-keys, which runs GNOME's custom shortcuts. Everything goes when the command
# ends. The command finds DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_CURRENT_DESKTOP=GNOME
# and BQ_GNOME_SESSION (wayland or x11) set, and GSettings writing to a dconf of its own.
#   with-gnome.sh [--x11] COMMAND...
# By default GNOME Shell runs on Wayland, on a virtual monitor with its Xwayland (on a
# display number mutter finds free, as on a desktop; WAYLAND_DISPLAY and XAUTHORITY
# set too). With --x11 it is the window manager and compositor of an X server of its own
# (Xvfb), as in a GNOME on Xorg session.
set -u
session=wayland
[[ ${1:-} == --x11 ]] && { session=x11; shift; }
work_prefix=bq-gnome wait_seconds=30
# shellcheck source=e2e-harness.sh
source "$(dirname "$0")/e2e-harness.sh"

# GNOME Shell 43 starts ibus-daemon from a forked child whose setup calls back into the
# shell's JavaScript. When another of the shell's threads holds GLib's type lock at that
# fork, the child never gets to exec, and the shell, and Xwayland with it, wait on it for
# ever. Ending such a child fails that start as a missing ibus-daemon does; the shell
# goes on. A child still named gnome-shell two polls apart is one.
end_stuck_forks() {
    local shell=$1 seen=() now pid
    while kill -0 "$shell" 2>/dev/null; do
        mapfile -t now < <(pgrep -P "$shell" -x gnome-shell)
        for pid in "${now[@]}"; do
            [[ " ${seen[*]} " == *" $pid "* ]] && { echo "ended stuck child $pid"; kill -KILL "$pid"; }
        done
        seen=("${now[@]}")
        sleep 2
    done
}

cat >"$work/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
in_background system-bus dbus-daemon --config-file="$work/system.conf" --nofork
in_background session-bus dbus-daemon --session --nofork \
    --address="unix:path=$work/session_bus_socket"
wait_until test -S "$work/system_bus_socket" -a -S "$work/session_bus_socket" ||
    fail_start "the buses did not come up"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus_socket"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session_bus_socket"
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=$session XDG_SESSION_DESKTOP=gnome
export BQ_GNOME_SESSION=$session GSETTINGS_BACKEND=dconf
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the program picks its platform as on a real desktop

start_wayland() {
    local wayland="bq-wayland-$$" deadline
    in_background gnome-shell gnome-shell --headless --wayland --wayland-display="$wayland" \
        --virtual-monitor 1600x1000 --unsafe-mode
    in_background stuck-forks end_stuck_forks "${pids[-1]}"
    wait_until on_session_bus org.gnome.Mutter.RemoteDesktop || fail_start "gnome-shell did not come up"
    export WAYLAND_DISPLAY="$wayland"
    DISPLAY=$(grep -o 'public X11 display :[0-9]*' "$work/gnome-shell.log" | head -n1 | grep -o ':[0-9]*')
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
    export DISPLAY XAUTHORITY
    [[ -n $DISPLAY && -n $XAUTHORITY ]] || fail_start "gnome-shell started no Xwayland"
    # Mutter listens on the display before Xwayland runs, and a client waits there until
    # Xwayland answers; the tries are short so that a silent Xwayland fails the start in time.
    deadline=$((SECONDS + wait_seconds))
    until timeout 2 xdpyinfo >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail_start "Xwayland on $DISPLAY did not answer"
        sleep 0.1
    done
}

start_x11() {
    # The server picks a free display itself, so sessions side by side never race for one.
    exec 3>"$work/display"
    in_background xvfb Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset
    exec 3>&-
    wait_until test -s "$work/display" || fail_start "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    in_background gnome-shell gnome-shell --x11 --replace --unsafe-mode --sm-disable
    in_background stuck-forks end_stuck_forks "${pids[-1]}"
    wait_until on_session_bus org.gnome.Mutter.RemoteDesktop || fail_start "gnome-shell did not come up"
}
"start_$session"
in_background gsd-media-keys /usr/libexec/gsd-media-keys
wait_until on_session_bus org.gnome.SettingsDaemon.MediaKeys || fail_start "gsd-media-keys did not come up"
export BQ_GNOME_LOGS="$work"

"$@"
