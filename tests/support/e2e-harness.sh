# shellcheck shell=bash
# The frame that end-to-end scripts and the desktops they run in source: a work folder
# and the programs started in the background, both gone at exit; checks that count
# failures; polling. The platform (X11 or Wayland) is the caller's to set. Before
# sourcing, a script may set
#   work_prefix   the work folder's name in $TMPDIR (default bq-e2e)
#   wait_seconds  how long wait_until polls (default 20: the machine may be busy)

work=$(mktemp -d "${TMPDIR:-/tmp}/${work_prefix:-bq-e2e}.XXXXXX")
pids=()
failures=0

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
# A test runner's stop still clears up what was started.
trap 'exit 143' TERM INT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "PASS: $*"; }

# Polls a condition every 0.1 s, $wait_seconds times ten (longer where the condition
# itself takes time).
wait_until() {
    local i
    for ((i = 0; i < ${wait_seconds:-20} * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Starts a program in the background, its output in $work/NAME.log, ended at exit.
#   in_background NAME COMMAND...
in_background() {
    local name=$1
    shift
    "$@" >"$work/$name.log" 2>&1 &
    pids+=($!)
}

# For a script that starts a desktop: says why it could not, with the tails of what it
# started, and ends.
fail_start() {
    echo "$1"
    local log
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 60 "$log"; }
    done
    exit 1
}

on_session_bus() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# Settings of a user past the welcome, with the tray icon on and, given a stored
# shortcut ('{\"keyCode\":40,...}'), that one for the launch hotkey.
store_settings() {
    local defaults="$XDG_CONFIG_HOME/Brindlequay/defaults.ini"
    mkdir -p "$(dirname "$defaults")"
    {
        printf '[General]\nappSettings="{\\"showMenuBarIcon\\":true,\\"onboarding\\":5,\\"selectedSettingsTab\\":0}"\n'
        [[ -n ${1:-} ]] && printf 'KeyboardShortcuts_launchBrindlequay="%s"\n' "$1"
    } >"$defaults"
}

# Makes the test editor (opened-window.py, a GTK program as editors are) the default
# application for text files, as a user's choice is: a desktop entry in
# $XDG_DATA_HOME/applications and the default in $XDG_CONFIG_HOME/mimeapps.list. It
# records each file it opens, and its startup identifier, in $1.
install_default_editor() {
    mkdir -p "$XDG_DATA_HOME/applications"
    cat >"$XDG_DATA_HOME/applications/bq-e2e-editor.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Editor
Exec=/usr/bin/python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/opened-window.py $1 %f
MimeType=text/plain;
StartupNotify=true
DESKTOP
    printf '[Default Applications]\ntext/plain=bq-e2e-editor.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
    export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/local/share:/usr/share"
}

bq_pid=""
# Starts the program in the background, its output in $work/brindlequay-NAME.log;
# further arguments go to the program.
#   start_brindlequay NAME [ARGUMENT...]
start_brindlequay() {
    "$program" "${@:2}" >"$work/brindlequay-$1.log" 2>&1 &
    bq_pid=$!
    pids+=("$bq_pid")
}
stop_brindlequay() {
    kill "$bq_pid" 2>/dev/null
    wait "$bq_pid" 2>/dev/null
}
running() { kill -0 "$bq_pid" 2>/dev/null; }
ended() { ! running; }
# Checks that the program ends, with status 0, after what $1 names.
expect_quit() {
    local status
    if wait_until ended; then
        wait "$bq_pid"
        status=$?
        ((status == 0)) && pass "$1 quits" || fail "the program ended with status $status on $1"
    else
        fail "$1 did not quit"
    fi
}
