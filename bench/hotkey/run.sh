#!/usr/bin/env bash
# Hotkey press to panel shown with the keyboard: Xvfb (the program's own key grab) and
# headless GNOME Shell on Wayland (a GNOME custom shortcut), one after the other.
#   bench/hotkey/run.sh build/src/app/brindlequay [RUNS]
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
program=$(realpath "$1")
runs=${2:-20}
"$root/tests/run-isolated.sh" "$root/tests/support/with-display.sh" \
    "$root/bench/hotkey/panel_latency.py" x11 "$program" "$runs"
"$root/tests/run-isolated.sh" "$root/tests/support/with-gnome.sh" \
    "$root/bench/hotkey/panel_latency.py" gnome "$program" "$runs"
