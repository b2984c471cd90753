#!/usr/bin/env bash
# A second launch's hand-over (median of 30, beside `true` and a bare socket client), then
# hotkey press to panel shown with the keyboard: Xvfb (the program's own key grab),
# headless GNOME Shell on Wayland and on Xorg (a GNOME custom shortcut) and headless KWin
# on Wayland (the portal's global shortcut), one after the other. KDE's keys need the build's
# tests/e2e/bq_kwin_keys.
#   bench/hotkey/run.sh build/src/app/brindlequay [RUNS]
# BEFORE=other-build/src/app/brindlequay adds an earlier build's launch to the hand-over.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
program=$(realpath "$1")
runs=${2:-20}
build=$(cd "$(dirname "$program")/../.." && pwd)
itself=$(realpath "$(dirname "$program")/../libexec/brindlequay/brindlequay-app")
before=()
[[ -n ${BEFORE:-} ]] && before=(-- "$(realpath "$BEFORE")" launchBrindlequay)
uptime
"$root/tests/run-isolated.sh" "$root/tests/support/with-display.sh" \
    "$build/bench/hotkey/bq_handover_bench" 30 /bin/true -- "$build/bench/hotkey/bq_bare_client" \
    -- "$program" launchBrindlequay -- "$itself" launchBrindlequay "${before[@]}"
"$root/tests/run-isolated.sh" "$root/tests/support/with-display.sh" \
    "$root/bench/hotkey/panel_latency.py" x11 "$program" "$runs"
"$root/tests/run-isolated.sh" "$root/tests/support/with-gnome.sh" \
    "$root/bench/hotkey/panel_latency.py" gnome "$program" "$runs"
"$root/tests/run-isolated.sh" "$root/tests/support/with-gnome.sh" --x11 \
    "$root/bench/hotkey/panel_latency.py" gnome "$program" "$runs"
BQ_KWIN_KEYS=$(realpath "$(dirname "$program")/../../tests/e2e/bq_kwin_keys") \
    "$root/tests/run-isolated.sh" "$root/tests/support/with-kde.sh" \
    "$root/bench/hotkey/panel_latency.py" kde "$program" "$runs"
