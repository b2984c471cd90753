#!/usr/bin/env bash
# Runs a command inside a headless GNOME Shell on Wayland of its own: a private system
# bus (gnome-shell dies at start without one), a private session bus, gnome-shell on a
# virtual monitor with its Xwayland (on a display number mutter finds free, as on a
# desktop), and gsd-media-keys, which runs GNOME's custom shortcuts. Everything goes
# when the command ends. The command finds WAYLAND_DISPLAY, DISPLAY, XAUTHORITY,
# DBUS_SESSION_BUS_ADDRESS and XDG_CURRENT_DESKTOP=GNOME set, and GSettings writing to
# a dconf of its own.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/bq-gnome.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail_start() {
    echo "$1"
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 40 "$log"; }
    done
    exit 1
}

# Polls for a name on the session bus for up to 30 s.
wait_for_name() {
    local i
    for ((i = 0; i < 300; i++)); do
        gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true && return 0
        sleep 0.1
    done
    return 1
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
dbus-daemon --config-file="$work/system.conf" --nofork >"$work/system-bus.log" 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --address="unix:path=$work/session_bus_socket" \
    >"$work/session-bus.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do
    [[ -S $work/system_bus_socket && -S $work/session_bus_socket ]] && break
    sleep 0.1
done
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus_socket"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session_bus_socket"
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
export GSETTINGS_BACKEND=dconf
unset DISPLAY QT_QPA_PLATFORM # the program picks its platform as on a real desktop
wayland="bq-wayland-$$"

gnome-shell --headless --wayland --wayland-display="$wayland" --virtual-monitor 1600x1000 \
    --unsafe-mode >"$work/gnome-shell.log" 2>&1 &
pids+=($!)
wait_for_name org.gnome.Mutter.RemoteDesktop || fail_start "gnome-shell did not come up"
export WAYLAND_DISPLAY="$wayland"
DISPLAY=$(grep -o 'public X11 display :[0-9]*' "$work/gnome-shell.log" | head -n1 | grep -o ':[0-9]*')
XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
export DISPLAY XAUTHORITY
[[ -n $DISPLAY && -n $XAUTHORITY ]] || fail_start "gnome-shell started no Xwayland"
for ((i = 0; i < 300; i++)); do
    timeout 1 xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
/usr/libexec/gsd-media-keys >"$work/gsd-media-keys.log" 2>&1 &
pids+=($!)
wait_for_name org.gnome.SettingsDaemon.MediaKeys || fail_start "gsd-media-keys did not come up"
export BQ_GNOME_LOGS="$work"

"$@"
