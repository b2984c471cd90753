#!/usr/bin/env bash
# Runs a command on an X server of its own, of BQ_DISPLAY_SIZE (default 1600x1200).
# The server picks a free display itself, so tests run side by side never race for
# one, and it goes when the command ends.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/bq-display.XXXXXX")
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
exec 3>"$work/display"
# -noreset: the server keeps its state (monitors, properties) between clients.
Xvfb -displayfd 3 -screen 0 "${BQ_DISPLAY_SIZE:-1600x1200}x24" -nolisten tcp -noreset \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for ((i = 0; i < 300; i++)); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
"$@"
rc=$?
# A server that ended under a running test is the likeliest cause of its failure; show why.
if ((rc != 0)) && ! kill -0 "$xvfb" 2>/dev/null; then
    echo "the X server on $DISPLAY ended before the test did:"
    cat "$work/xvfb.log"
fi
exit "$rc"
