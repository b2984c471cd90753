#!/usr/bin/env bash
# Starts the real brindlequay on its own X server and uses it as a person would:
# the launch hotkey, focus moving to another window, a second launch, the tray
# menu's Quit. Runs inside run-isolated.sh, so HOME and the XDG folders are fresh.
set -uo pipefail

program=$1
# shellcheck source=e2e-common.sh
source "$(dirname "$0")/e2e-common.sh"

# --- 1. first run: the onboarding panel comes up by itself and stays -----------------
# No tray yet: the program says so, and again when one comes.
start_brindlequay first
if wait_until panel_focused; then
    pass "first run shows the panel, focused"
    panel_centred && pass "panel centred" || fail "panel not centred"
else
    fail "first run shows no focused panel"
fi
focus_elsewhere || fail "could not focus another window"
sleep 1 # the panel must still be there after the focus change has settled
panel_visible && pass "during onboarding the panel stays when focus leaves" ||
    fail "the panel hid during onboarding"
no_tray='No tray is available on this desktop. To quit Brindlequay'
wait_until grep -qF "$no_tray" "$work/brindlequay-first.log" && pass "without a tray a line says so" ||
    fail "nothing said there is no tray: $(cat "$work/brindlequay-first.log")"
start_tray_host # it waits some ten seconds for a window manager first
wait_seconds=60 wait_until grep -qF 'A tray is available now.' "$work/brindlequay-first.log" &&
    pass "a tray that comes later is announced" || fail "the tray's coming was not announced"
(($(grep -cF "$no_tray" "$work/brindlequay-first.log") == 1)) || fail "the no-tray line was repeated"

# A crash leaves the socket behind; the next start must not be blocked by it.
kill -KILL "$bq_pid"
wait "$bq_pid" 2>/dev/null
[[ -S "$XDG_RUNTIME_DIR/brindlequay-$(id -u).socket" ]] || fail "no socket left to test a crash with"

# --- 2. onboarding done: nothing shown until asked ------------------------------------
store_onboarding_done
start_brindlequay second
wait_until came_up || fail "second start did not come up after the crash"
sleep 1
running && panel_hidden && pass "with onboarding done nothing shows at start" ||
    fail "panel shown at start although onboarding is done"

# The launch hotkey: Control-Space, which is Super+Space here.
focus_elsewhere
xdotool key super+space
if wait_until panel_focused; then
    pass "Super+Space shows the panel, focused"
    panel_centred && pass "panel centred after the hotkey" || fail "panel not centred after the hotkey"
else
    fail "Super+Space does not show a focused panel"
fi

focus_elsewhere || fail "could not focus another window"
wait_until panel_hidden && pass "focusing another window hides the panel" ||
    fail "the panel stays after focus left"

# --- 3. a second launch shows the running program's panel -----------------------------
if "$program" >"$work/second-launch.log" 2>&1; then
    pass "second launch exits at once"
else
    fail "second launch failed"
fi
wait_until panel_focused && pass "second launch shows the panel, focused" ||
    fail "second launch does not show the panel"
running || fail "the first instance went away"

# --- 4. the tray menu's Quit ----------------------------------------------------------
if wait_until tray_icon >/dev/null; then
    if open_tray_menu; then
        pass "clicking the tray icon opens the menu"
        xdotool key ctrl+q
        expect_quit "Ctrl+Q in the tray menu"
    else
        fail "the tray menu did not open"
    fi
else
    fail "no tray icon in the tray host"
fi

finish
