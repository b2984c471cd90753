#!/usr/bin/env bash
# Launches with arguments, with the program running and without, and pairs of launches
# started at the same moment, of which exactly one must keep running.
set -uo pipefail

program=$1
# shellcheck source=e2e-common.sh
source "$(dirname "$0")/e2e-common.sh"
store_onboarding_done # so that only a launch's request shows anything

settings_window() { xdotool search --onlyvisible --name '^General$' >/dev/null; }
alive() { kill -0 "$1" 2>/dev/null; }

# --- nothing running -------------------------------------------------------------------
if "$program" --quit >"$work/quit-alone.log" 2>&1; then
    pass "--quit with nothing running exits 0"
else
    fail "--quit with nothing running failed"
fi

# --- running ----------------------------------------------------------------------------
start_brindlequay plain
wait_until came_up || fail "the program did not come up"
focus_elsewhere
"$program" launchBrindlequay >"$work/hotkey.log" 2>&1 || fail "the hotkey launch failed"
wait_until panel_focused && pass "a hotkey name shows the running program's panel" ||
    fail "a hotkey name did not show the panel"

focus_elsewhere
wait_until panel_hidden
"$program" --settings >"$work/settings.log" 2>&1 || fail "the --settings launch failed"
wait_until settings_window && pass "--settings opens the running program's settings" ||
    fail "--settings did not open the settings window"

"$program" launchbrindlequay >"$work/unknown.log" 2>&1
status=$?
((status == 2)) && grep -q launchbrindlequay "$work/unknown.log" &&
    pass "an unknown argument is refused, and named" ||
    fail "an unknown argument ended with status $status"
running || fail "an unknown argument ended the running program"

quit_running() {
    "$program" --quit >"$work/quit-$1.log" 2>&1 || fail "the --quit launch failed"
    expect_quit "--quit ($1)"
}
quit_running "settings open"

# --- no display at all: over SSH, in a logout script --------------------------------------
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY "$@"; }
# The program proper, which the command starts when no copy answers it.
itself=$(dirname "$program")/../libexec/brindlequay/brindlequay-app
no_display "$program" --help >"$work/help.log" 2>&1
status=$?
((status == 0)) && grep -q -- '--settings' "$work/help.log" && grep -q browseFileManagerWindows "$work/help.log" &&
    pass "--help without a display prints the help" ||
    fail "--help without a display ended with status $status: $(head -c 300 "$work/help.log")"
no_display "$program" --version >"$work/version.log" 2>&1
status=$?
((status == 0)) && grep -Eq '^Brindlequay [0-9]+\.[0-9]+' "$work/version.log" &&
    pass "--version without a display prints the version" ||
    fail "--version without a display ended with status $status: $(cat "$work/version.log")"
no_display "$program" --bogus >"$work/bogus.log" 2>&1
status=$?
((status == 2)) && grep -q bogus "$work/bogus.log" &&
    pass "an unknown argument without a display is refused" ||
    fail "an unknown argument without a display ended with status $status"
no_display "$program" --quit >"$work/quit-none-no-display.log" 2>&1 &&
    pass "--quit without a display and nothing running exits 0" ||
    fail "--quit without a display and nothing running failed"

start_brindlequay no-display
wait_until came_up || fail "the program did not come up"
focus_elsewhere
no_display "$itself" launchBrindlequay >"$work/hotkey-no-display.log" 2>&1 ||
    fail "the program itself, without a display, did not hand the hotkey over"
wait_until panel_focused && pass "the program itself hands a hotkey over without a display" ||
    fail "a hotkey handed over without a display showed no panel"
no_display "$program" --quit >"$work/quit-no-display.log" 2>&1 ||
    fail "--quit without a display failed"
expect_quit "--quit without a display"

# --- a request starts the program when none runs ------------------------------------------
start_brindlequay settings-first --settings
if wait_until settings_window; then
    pass "--settings with nothing running starts the program with Settings open"
else
    fail "--settings with nothing running opened no settings window"
fi
panel_hidden || fail "--settings also showed the panel"
quit_running "started by --settings"

# --- two at once, many times ------------------------------------------------------------
trials=20
for ((trial = 1; trial <= trials; trial++)); do
    "$program" >"$work/pair-$trial-a.log" 2>&1 &
    a=$!
    "$program" >"$work/pair-$trial-b.log" 2>&1 &
    b=$!
    pids+=("$a" "$b")
    # One of them hands over and ends; the other shows its panel for it.
    one_ended() { ! alive "$a" || ! alive "$b"; }
    if ! wait_until one_ended; then
        fail "trial $trial: both copies keep running"
        kill "$a" "$b" 2>/dev/null
        wait "$a" "$b" 2>/dev/null
        continue
    fi
    if alive "$a"; then survivor=$a loser=$b; else survivor=$b loser=$a; fi
    wait "$loser"
    status=$?
    ((status == 0)) || fail "trial $trial: the copy that handed over ended with status $status"
    wait_until panel_visible || fail "trial $trial: no panel for the launch that handed over"
    alive "$survivor" || fail "trial $trial: no copy kept running"
    kill "$survivor"
    wait "$survivor" 2>/dev/null
    wait_until panel_hidden
done
((failures == 0)) && pass "of two launches at once exactly one kept running, $trials times"

finish
