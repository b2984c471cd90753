#!/usr/bin/env bash
# The install the README gives (cmake --install build --prefix ~/.local), into a prefix of
# the test's own with a space in its path: a valid desktop entry where the desktop reads
# it, every Exec naming the installed command, which runs the installed program.
set -uo pipefail

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/local prefix"
failures=0
pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# As the component everything belongs to: the same files, but the manifest goes beside
# build/install_manifest.txt instead of replacing it, which a user's uninstall reads.
cmake --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "the install failed"; exit 1; }
launcher="$prefix/bin/brindlequay"
entry="$prefix/share/applications/brindlequay.desktop"

desktop-file-validate "$entry" >"$work/validate.log" 2>&1 && ! [[ -s $work/validate.log ]] &&
    pass "the installed desktop entry is valid" || fail "desktop-file-validate: $(cat "$work/validate.log")"
[[ -f "$prefix/share/icons/hicolor/scalable/apps/brindlequay.svg" ]] &&
    pass "its icon is installed" || fail "no icon under share/icons"

# Read as the desktop reads it: by its id, from the data folder the prefix provides.
commands=$(XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/nonexistent /usr/bin/python3 - <<'PY'
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

info = Gio.DesktopAppInfo.new("brindlequay.desktop")
if info is None:
    raise SystemExit("no brindlequay.desktop in the desktop's folders")
print(info.get_filename())
keys = GLib.KeyFile()
keys.load_from_file(info.get_filename(), GLib.KeyFileFlags.NONE)
for group in ["Desktop Entry"] + ["Desktop Action " + a for a in info.list_actions()]:
    print("|".join(GLib.shell_parse_argv(keys.get_string(group, "Exec"))[1]))
PY
)
mapfile -t lines <<<"$commands"
[[ ${lines[0]} == "$entry" ]] && pass "the desktop finds the entry by its id" ||
    fail "the desktop found: ${lines[0]}"
# Exec and the actions' Exec, split into arguments as the desktop splits them.
expected=("$launcher" "$launcher" "$launcher|--settings" "$launcher|--quit")
[[ ${lines[*]:1} == "${expected[*]}" ]] &&
    pass "Exec and the actions run the installed command by its absolute path" ||
    fail "its commands are: ${lines[*]:1}"

# The installed command runs the installed program, with no display.
env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" --version >"$work/version.log" 2>&1 &&
    grep -q '^Brindlequay ' "$work/version.log" && pass "the installed command runs" ||
    fail "the installed command: $(cat "$work/version.log")"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
