#!/usr/bin/python3
"""Hotkey press to the panel shown with the keyboard, as the desktop sees it.

    panel_latency.py gnome PROGRAM [RUNS]   inside tests/support/with-gnome.sh (Wayland,
                                            or Xorg with --x11)
    panel_latency.py x11 PROGRAM [RUNS]     inside tests/support/with-display.sh
    panel_latency.py kde PROGRAM [RUNS]     inside tests/support/with-kde.sh, with
                                            BQ_KWIN_KEYS naming the fake-input client

gnome: Ctrl+Alt+K (a GNOME custom shortcut) pressed through mutter's RemoteDesktop; done
when GNOME Shell's focus window is the panel and its actor is shown. x11: Super+Space (the program's own grab)
pressed through XTEST; done when the panel is viewable and has the input focus. kde:
Super+Space (a KDE global shortcut through the portal) pressed through KWin's fake
input; done as for x11, the panel being an Xwayland window there. Between
runs another window takes the focus, which hides the panel. Prints each run and the
median, in milliseconds."""
import ctypes
import json
import os
import statistics
import subprocess
import sys
import time


def now():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def wait(condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.0005)
    return False


def store_settings(shortcut):
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Brindlequay")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "defaults.ini"), "w") as f:
        f.write('[General]\nappSettings="{\\"showMenuBarIcon\\":true,\\"onboarding\\":5,'
                '\\"selectedSettingsTab\\":0}"\n')
        if shortcut:
            f.write('KeyboardShortcuts_launchBrindlequay="%s"\n'
                    % json.dumps(shortcut, separators=(",", ":")).replace('"', '\\"'))


class Gnome:
    def __init__(self):
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self.Gio = Gio
        self.remote = None
        self.x = X11()

    def call(self, dest, path, interface, method, args=None, reply=None):
        return self.bus.call_sync(dest, path, interface, method, args,
                                  self.GLib.VariantType(reply) if reply else None,
                                  self.Gio.DBusCallFlags.NONE, -1, None)

    def eval(self, script):
        ok, result = self.call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                               self.GLib.Variant("(s)", (script,)), "(bs)")
        return json.loads(result) if ok and result else None

    def start_keys(self):
        self.remote = self.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                "org.gnome.Mutter.RemoteDesktop", "CreateSession", reply="(o)")[0]
        self.key_call("Start")

    def key_call(self, method, args=None):
        self.call("org.gnome.Mutter.RemoteDesktop", self.remote,
                  "org.gnome.Mutter.RemoteDesktop.Session", method, args)

    def key(self, keysym, down):
        self.key_call("NotifyKeyboardKeysym", self.GLib.Variant("(ub)", (keysym, down)))

    def press(self):
        self.key(0xFFE3, True)
        self.key(0xFFE9, True)
        start = now()
        self.key(ord("k"), True)
        self.key(ord("k"), False)
        self.key(0xFFE9, False)
        self.key(0xFFE3, False)
        return start

    def panel_ready(self):
        # GNOME Shell's focus, and the X server's: the keys go where the server says.
        window = self.eval('let w = global.display.focus_window; '
                           'w !== null && w.get_title() === "Brindlequay" && '
                           'w.get_compositor_private().visible ? w.get_description() : null')
        return window is not None and self.x.focus() == int(window.split()[0], 16)

    def panel_gone(self):
        return self.eval('!global.get_window_actors().some(a => '
                         'a.meta_window.get_title() === "Brindlequay" && a.visible)') is True

    def focus_elsewhere(self):
        # The other window takes the focus through the shell, which hides the panel; a
        # key press then, as a user's, so GNOME weighs the next activation against it.
        if self.remote is None:
            self.start_keys()
        self.eval('global.get_window_actors().map(a => a.meta_window).find(w => '
                  'w.get_title() === "elsewhere").activate(global.get_current_time()); true')
        wait(self.panel_gone)
        self.key(0xFFE1, True)
        self.key(0xFFE1, False)

    def leave_overview(self):
        # GNOME starts in its overview, where it acts on no window's activation; a user
        # leaves it first, with Escape. On Xorg that Escape leaves it open, so the shell is
        # asked to close it as well.
        if self.remote is None:
            self.start_keys()
        self.key(0xFF1B, True)
        self.key(0xFF1B, False)
        self.eval("Main.overview.hide(); true")
        if not wait(lambda: self.eval("Main.overview.visible") is False):
            raise SystemExit("GNOME stays in its overview")

    def watch_steps(self):
        # GNOME Shell notes, on the bench's clock, when it takes the panel's window in,
        # maps its actor, focuses it and draws it first.
        self.eval('const GLib = imports.gi.GLib; global._bqSteps = []; '
                  'const note = s => global._bqSteps.push([s, GLib.get_monotonic_time()]); '
                  'const ours = w => w && w.get_title() === "Brindlequay"; '
                  'global.display.connect("window-created", (d, w) => { '
                  '  if (ours(w)) note("managed"); }); '
                  'global.window_manager.connect("map", (wm, a) => { '
                  '  if (!ours(a.meta_window)) return; note("mapped"); '
                  '  const id = a.connect("first-frame", () => { '
                  '    note("first frame"); a.disconnect(id); }); }); '
                  'global.display.connect("notify::focus-window", () => { '
                  '  if (ours(global.display.focus_window)) note("focused"); }); true')

    def steps(self):
        # The panel may be drawn just after it has the keyboard.
        time.sleep(0.1)
        steps = self.eval('const s = JSON.stringify(global._bqSteps); global._bqSteps = []; s')
        return [(name, usec * 1000) for name, usec in json.loads(steps)] if steps else []

    def ready(self):
        entry = ("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"
                 "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
                 "brindlequay-launchBrindlequay/")
        out = subprocess.run(["gsettings", "get", entry, "binding"], capture_output=True,
                             text=True).stdout.strip()
        return out == "'<Control><Alt>k'"



class X11:
    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                          ctypes.POINTER(ctypes.c_int)]
        self.display = self.x.XOpenDisplay(None)
        self.panel = None

    def press(self):
        super_l = self.x.XKeysymToKeycode(self.display, 0xFFEB)
        space = self.x.XKeysymToKeycode(self.display, 0x20)
        self.xtst.XTestFakeKeyEvent(self.display, super_l, 1, 0)
        start = now()
        self.xtst.XTestFakeKeyEvent(self.display, space, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, space, 0, 0)
        self.xtst.XTestFakeKeyEvent(self.display, super_l, 0, 0)
        self.x.XFlush(self.display)
        return start

    def focus(self):
        window = ctypes.c_ulong()
        revert = ctypes.c_int()
        self.x.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def find_panel(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brindlequay$"],
                             capture_output=True, text=True).stdout.split()
        return int(out[0]) if out else None

    def panel_ready(self):
        if self.panel is None:
            self.panel = self.find_panel()
        return self.panel is not None and self.focus() == self.panel

    def panel_gone(self):
        return self.find_panel() is None

    def focus_elsewhere(self):
        subprocess.run(["xdotool", "search", "--name", "^elsewhere$", "windowfocus"],
                       capture_output=True)

    def steps(self):
        return []

    def ready(self):
        return subprocess.run(["xdotool", "search", "--name",
                               "^Qt Selection Owner for brindlequay$"],
                              capture_output=True).returncode == 0



class Kde(X11):
    """KWin on Wayland; the panel and the other window run through Xwayland."""

    def __init__(self):
        super().__init__()
        self.keys = os.environ["BQ_KWIN_KEYS"]

    def press(self):
        out = subprocess.run([self.keys, "meta+space"], capture_output=True, text=True,
                             check=True).stdout
        return int(out.split()[0])

    def focus_elsewhere(self):
        subprocess.run(["xdotool", "search", "--name", "^elsewhere$", "windowactivate"],
                       capture_output=True)

    def ready(self):
        components = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.kde.kglobalaccel", "--object-path",
             "/kglobalaccel", "--method", "org.kde.KGlobalAccel.allComponents"],
            capture_output=True, text=True).stdout
        for component in components.split("'")[1::2]:
            infos = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.kde.kglobalaccel", "--object-path",
                 component, "--method", "org.kde.kglobalaccel.Component.shortcutNames"],
                capture_output=True, text=True).stdout
            if "launchBrindlequay" in infos:
                return super().ready()
        return False


def main():
    mode, program = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    if mode == "gnome":
        desk = Gnome()
        store_settings({"keyCode": 40, "modifierFlags": 0x180000})
    elif mode == "kde":
        desk = Kde()
        store_settings(None)
    else:
        desk = X11()
        store_settings(None)
        os.environ.update(QT_QPA_PLATFORM="xcb", XDG_SESSION_TYPE="x11")
    # Another program's window (on GNOME and KDE through Xwayland, as the panel).
    other = subprocess.Popen(["xmessage", "-name", "elsewhere", "-title", "elsewhere",
                              "another program"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log = open(os.path.join(os.environ.get("TMPDIR", "/tmp"), "bq-bench-%s.log" % mode), "w")
    app = subprocess.Popen([program], stdout=log, stderr=subprocess.STDOUT)
    try:
        if not wait(desk.ready):
            raise SystemExit("the program did not come up")
        if mode == "gnome":
            desk.leave_overview()
            desk.watch_steps()
        time.sleep(1)  # the desktop takes the new shortcut
        times = []
        for i in range(runs):
            desk.focus_elsewhere()
            if not wait(desk.panel_gone):
                raise SystemExit("the panel did not hide")
            time.sleep(0.3)
            start = desk.press()
            if not wait(desk.panel_ready):
                raise SystemExit("run %d: no panel with the keyboard" % i)
            times.append((now() - start) / 1e6)
            steps = "".join(", %s %.1f" % (name, (at - start) / 1e6)
                            for name, at in desk.steps())
            print("run %2d: %.1f ms%s" % (i + 1, times[-1], steps), flush=True)
        label = mode
        if mode == "gnome":
            label += " " + os.environ.get("BQ_GNOME_SESSION", "wayland")
        print("%s: median %.1f ms over %d runs (min %.1f, max %.1f)"
              % (label, statistics.median(times), len(times), min(times), max(times)))
    finally:
        app.terminate()
        app.wait()
        other.terminate()


if __name__ == "__main__":
    main()
