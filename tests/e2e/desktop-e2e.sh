#!/usr/bin/env bash
# The program among the desktop's parts: its installed desktop entry's actions, launched as a
# desktop's launcher launches them (GIO), and tray hosts that start after the program, an
# XEmbed tray (tint2) and a StatusNotifier host (gtk-sni-tray-standalone, with the
# watcher status-notifier-watcher), where both clicks open the menu as a popup at the
# pointer.
set -uo pipefail

program=$1
build=$2
# shellcheck source=e2e-common.sh
source "$(dirname "$0")/e2e-common.sh"
need_session_bus
store_onboarding_done
# The entry as installed, naming the installed command (the component keeps the build's
# own install manifest as it is).
cmake --install "$build" --prefix "$work/prefix" --component Unspecified >"$work/install.log" 2>&1 ||
    { echo "the install failed"; exit 1; }
entry=$work/prefix/share/applications/brindlequay.desktop

settings_window() { xdotool search --onlyvisible --name '^General$' >/dev/null; }

entry_actions() {
    /usr/bin/python3 - "$entry" "$@" <<'PY'
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio

info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
if len(sys.argv) > 2:
    info.launch_action(sys.argv[2], None)
else:
    print(";".join(f"{a}={info.get_action_name(a)}" for a in info.list_actions()))
PY
}

# --- 1. an XEmbed tray that starts after the program; the entry's actions meanwhile ------
start_brindlequay xembed
wait_until came_up || fail "the program did not come up"
tray_icon >/dev/null && fail "a tray icon before there is a tray"
start_tray_host # takes its time: the entry's actions run meanwhile
tint2_pid=${pids[-1]}

actions=$(entry_actions)
[[ $actions == "open=Open Brindlequay;settings=Settings;quit=Quit" ]] &&
    pass "the desktop entry offers Open, Settings and Quit" ||
    fail "the desktop entry's actions are: $actions"
focus_elsewhere
entry_actions open
wait_until panel_focused && pass "the entry's \"Open Brindlequay\" shows the panel" ||
    fail "the entry's \"Open Brindlequay\" showed no panel"
focus_elsewhere
wait_until panel_hidden
entry_actions settings
wait_until settings_window && pass "the entry's \"Settings\" opens the settings window" ||
    fail "the entry's \"Settings\" opened no settings window"

if wait_until tray_icon >/dev/null; then
    pass "an XEmbed tray started after the program shows the icon"
    for button in 1 3; do
        if open_tray_menu "$button"; then
            menu_at_pointer && pass "button $button on the XEmbed icon opens the menu at the pointer" ||
                fail "button $button on the XEmbed icon: menu not at the pointer"
            close_menu
        else
            fail "button $button on the XEmbed icon opens no popup menu"
        fi
    done
else
    fail "no icon in an XEmbed tray started after the program"
fi

entry_actions quit
expect_quit "the entry's \"Quit\""
kill "$tint2_pid" # the next program must find no XEmbed tray
wait "$tint2_pid" 2>/dev/null

# --- 2. a StatusNotifier host that starts after the program -------------------------------
start_brindlequay statusnotifier
wait_until came_up || fail "the program did not come up"
# The watcher first, as a desktop's own daemon, then the host (its bar) registers with it.
in_background sni-watcher status-notifier-watcher
watcher_up() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q true
}
wait_until watcher_up || fail "the StatusNotifier watcher did not come up"
in_background sni-tray gtk-sni-tray-standalone --top --beginning

registered_item() {
    dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher \
        /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null |
        grep -Eo ':[0-9.]+|org\.kde\.StatusNotifierItem-[0-9-]+' | head -n1 | grep .
}
if wait_until registered_item >/dev/null; then
    pass "a StatusNotifier host started after the program gets the icon"
    item=$(registered_item)

    # The host draws the icon first in its bar along the top, once it has read the item;
    # a left click is Activate.
    click_first_icon() {
        local i
        xdotool mousemove 15 15 click 1
        for ((i = 0; i < 20; i++)); do
            menu_open && return 0
            sleep 0.1
        done
        return 1
    }
    for ((attempt = 0; attempt < 10; attempt++)); do
        click_first_icon && break
    done
    if menu_open; then
        menu_at_pointer && pass "a left click on the StatusNotifier icon opens the menu at the pointer" ||
            fail "left click on the StatusNotifier icon: menu not at the pointer"
        close_menu
    else
        fail "a left click on the StatusNotifier icon opens no popup menu"
    fi

    # A host that draws no menu itself sends ContextMenu for a right click.
    xdotool mousemove 400 300
    dbus-send --session --type=method_call --dest="$item" /StatusNotifierItem \
        org.kde.StatusNotifierItem.ContextMenu int32:400 int32:300
    if wait_until menu_open; then
        menu_at_pointer && pass "ContextMenu opens the menu at the pointer" ||
            fail "ContextMenu: menu not at the pointer"
        close_menu
    else
        fail "ContextMenu opens no popup menu"
    fi
else
    fail "no icon registered with a StatusNotifier host started after the program"
fi
stop_brindlequay

finish
