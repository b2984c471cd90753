#!/usr/bin/python3
"""Presses key combinations in the GNOME Shell session of $DBUS_SESSION_BUS_ADDRESS, as a
keyboard would: through a mutter RemoteDesktop session.

    gnome-keys.py ctrl+alt+k [escape ...]
    gnome-keys.py --type TEXT
    gnome-keys.py --serve

With --type, each character of TEXT is pressed as its own key, shifted where it needs
to be ("~", "A"). With --serve, one session takes lines of either form from standard
input and answers each with "done" once its keys are pressed.

Prints, per combination, the CLOCK_MONOTONIC time in nanoseconds at which its last key
went down.

On Wayland the first keys of a new session can miss the Xwayland clients (the shell has
them; the client with the keyboard never sees them), so a script that types into such a
client keeps one session: --serve, which presses a lone Shift and lets it settle before
it reads its first line."""
import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
KEYSYMS = {
    "super": 0xFFEB, "ctrl": 0xFFE3, "alt": 0xFFE9, "shift": 0xFFE1,
    "space": 0x20, "return": 0xFF0D, "escape": 0xFF1B, "tab": 0xFF09,
    "up": 0xFF52, "down": 0xFF54,
}


def keysym(name):
    # Latin-1 characters are their own keysyms.
    if len(name) == 1:
        return ord(name)
    name = name.lower()
    if name in KEYSYMS:
        return KEYSYMS[name]
    raise SystemExit(f"unknown key {name}")


def combinations_of(arguments):
    """The key lists the arguments ask for: combinations, or --type and its text."""
    if arguments[:1] == ["--type"]:
        return [[keysym(c)] for c in " ".join(arguments[1:])]
    return [[keysym(k) for k in combination.split("+")] for combination in arguments]


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(path, interface, method, args=None, reply=None):
        return bus.call_sync(SERVICE, path, interface, method, args,
                             GLib.VariantType(reply) if reply else None,
                             Gio.DBusCallFlags.NONE, -1, None)

    session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                   "CreateSession", reply="(o)")[0]
    call(session, SESSION, "Start")

    def key(keysym_, down):
        call(session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym_, down)))

    def press(arguments):
        for keys in combinations_of(arguments):
            for i, k in enumerate(keys):
                if i == len(keys) - 1:
                    print(time.clock_gettime_ns(time.CLOCK_MONOTONIC), flush=True)
                key(k, True)
            for k in reversed(keys):
                key(k, False)

    try:
        if sys.argv[1:] == ["--serve"]:
            key(KEYSYMS["shift"], True)
            key(KEYSYMS["shift"], False)
            time.sleep(1)
            for line in sys.stdin:
                # A line's arguments as the command line's; a typed text keeps its spaces.
                arguments = line.rstrip("\n").split(" ", 1) if line.startswith("--type ") \
                    else line.split()
                press(arguments)
                print("done", flush=True)
        else:
            press(sys.argv[1:])
    finally:
        try:
            call(session, SESSION, "Stop")
        except GLib.Error:
            pass  # the session ended with the shell


if __name__ == "__main__":
    main()
