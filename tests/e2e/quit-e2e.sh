#!/usr/bin/env bash
# SIGTERM (a session's logout), SIGINT and SIGHUP end the program as its Quit does: with
# status 0 and what was changed just before on disk. Runs inside run-isolated.sh, so HOME
# and the XDG folders are fresh.
set -uo pipefail

program=$1
# shellcheck source=e2e-common.sh
source "$(dirname "$0")/e2e-common.sh"

mkdir -p "$HOME/Notes"
note="$HOME/Notes/quarterly-quitnote.txt"
echo notes >"$note"
store_onboarding_done
store="$XDG_DATA_HOME/Brindlequay/DataModel.sqlite"
# The store holds the path, in its file or in its write-ahead log.
stored() { grep -aqF "$1" "$store" "$store-wal" 2>/dev/null; }
# The program listens for other launches once it takes the quit signals; its X
# connection, which came_up sees, comes up before them.
listening() { [[ -S "$XDG_RUNTIME_DIR/brindlequay-$(id -u).socket" ]]; }
ended_with() { # status
    wait_until ended || { fail "still running 20 s after the signal"; return 1; }
    wait "$bq_pid"
    local status=$?
    ((status == $1)) || { fail "ended with status $status"; return 1; }
}

# --- a favourite made the moment before SIGTERM is stored --------------------------
start_brindlequay term
wait_until came_up || fail "the program did not come up"
xdotool key super+space
wait_until panel_focused || fail "Super+Space does not show a focused panel"
sleep 0.5
xdotool type --delay 50 quitnote
# The index finds it (later on a busy machine); the favourite is saved as it is made.
for ((try = 0; try < 10; try++)); do
    sleep 1
    xdotool key Down ctrl+super+t
    wait_until stored "$note" && break
    xdotool key ctrl+f # back to the search box, and try again
done
stored "$note" || fail "Super+Ctrl+T made no favourite"
kill -TERM "$bq_pid"
ended_with 0 && pass "SIGTERM ends the program with status 0"
stored "$note" && pass "the favourite added just before SIGTERM is stored" ||
    fail "the favourite added just before SIGTERM is not in the store"
listening && fail "the single-instance socket was left behind"

# --- SIGINT and SIGHUP end it the same way ---------------------------------------------
for signal in INT HUP; do
    start_brindlequay "$signal"
    wait_until listening || fail "the program did not come up for SIG$signal"
    kill -"$signal" "$bq_pid"
    ended_with 0 && pass "SIG$signal ends the program with status 0"
done

finish
