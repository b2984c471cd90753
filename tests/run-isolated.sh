#!/usr/bin/env bash
# Runs one test with a throw-away HOME and XDG folders, off-screen.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/bq-test.XXXXXX")
trap 'chmod -R u+rwx "$root" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM="${BQ_TEST_QPA:-offscreen}"
# In a sanitizer build, undefined behaviour fails the test instead of only printing.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# Nothing of the desktop the tests were started from: not its bus, its hotkey backend
# or its settings store.
export GSETTINGS_BACKEND=memory
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP
"$@"
