#!/usr/bin/python3
"""Presses key combinations in the GNOME Shell session of $DBUS_SESSION_BUS_ADDRESS, as a
keyboard would: through a mutter RemoteDesktop session.

    gnome-keys.py ctrl+alt+k [escape ...]

Prints, per combination, the CLOCK_MONOTONIC time in nanoseconds at which its last key
went down."""
import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
KEYSYMS = {
    "super": 0xFFEB, "ctrl": 0xFFE3, "alt": 0xFFE9, "shift": 0xFFE1,
    "space": 0x20, "return": 0xFF0D, "escape": 0xFF1B, "tab": 0xFF09,
}


def keysym(name):
    name = name.lower()
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1:
        return ord(name)
    raise SystemExit(f"unknown key {name}")


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(path, interface, method, args=None, reply=None):
        return bus.call_sync(SERVICE, path, interface, method, args,
                             GLib.VariantType(reply) if reply else None,
                             Gio.DBusCallFlags.NONE, -1, None)

    session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                   "CreateSession", reply="(o)")[0]
    call(session, SESSION, "Start")
    try:
        for combination in sys.argv[1:]:
            keys = [keysym(k) for k in combination.split("+")]
            for i, key in enumerate(keys):
                if i == len(keys) - 1:
                    print(time.clock_gettime_ns(time.CLOCK_MONOTONIC), flush=True)
                call(session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (key, True)))
            for key in reversed(keys):
                call(session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (key, False)))
    finally:
        call(session, SESSION, "Stop")


if __name__ == "__main__":
    main()
