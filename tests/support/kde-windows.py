#!/usr/bin/python3
"""KWin's own view of its windows, one line each, asked through a KWin script:

    TITLE<TAB>X Y WIDTH HEIGHT<TAB>above|-<TAB>notaskbar|-<TAB>active|-

Geometry is the frame's, relative to the screen; the first line is the screen's size
("screen<TAB>0 0 WIDTH HEIGHT"). Runs inside tests/support/with-kde.sh: the script's
print() goes to KWin's log, $BQ_KDE_LOGS/kwin.log."""
import json
import os
import subprocess
import sys
import tempfile
import time
import uuid

SCRIPT = """
var mark = "%s";
var area = workspace.clientArea(KWin.ScreenArea, 0, 0);
var lines = ["screen\\t0 0 " + area.width + " " + area.height];
var list = workspace.clientList();
for (var i = 0; i < list.length; i++) {
    var c = list[i], g = c.frameGeometry;
    if (c.minimized || c.deleted) continue;
    lines.push([c.caption, [g.x - area.x, g.y - area.y, g.width, g.height].join(" "),
                c.keepAbove ? "above" : "-", c.skipTaskbar ? "notaskbar" : "-",
                c.active ? "active" : "-"].join("\\t"));
}
print(mark + JSON.stringify(lines));
"""


def call(*args):
    return subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", *args],
                          capture_output=True, text=True, check=True).stdout


def main():
    log = os.path.join(os.environ["BQ_KDE_LOGS"], "kwin.log")
    mark = "bq-windows-%s " % uuid.uuid4().hex
    name = "bq" + uuid.uuid4().hex
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as f:
        f.write(SCRIPT % mark)
    try:
        call("--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.loadScript",
             f.name, name)
        call("--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.start")
        end = time.monotonic() + 10
        while time.monotonic() < end:
            with open(log, errors="replace") as kwin:
                for line in kwin:
                    at = line.find(mark)
                    if at >= 0:
                        print("\n".join(json.loads(line[at + len(mark):])))
                        return 0
            time.sleep(0.05)
        print("KWin's script gave no answer", file=sys.stderr)
        return 1
    finally:
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                        "/Scripting", "--method", "org.kde.kwin.Scripting.unloadScript", name],
                       capture_output=True)
        os.unlink(f.name)


if __name__ == "__main__":
    sys.exit(main())
