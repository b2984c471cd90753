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
