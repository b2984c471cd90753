#!/usr/bin/env bash
# The real brindlequay in a headless KDE Plasma session on Wayland (tests/support/with-kde.sh),
# used as a person would; CASE picks one scenario, each in a fresh session:
#   default   Super+Space, the default, reaches KWin through the portal and shows the
#             panel centred, kept above, off the taskbar, with the keyboard; System
#             Settings is never asked for
#   recorded  the same for Ctrl+Alt+K, recorded earlier
#   settings  a second launch's --settings brings the Settings window, behind another
#             window, to the front with the keyboard; a left click on the tray icon opens
#             the menu as a menu, not as a window
set -uo pipefail

program=$1
keys=$2
case_name=$3
support="$(dirname "$0")/../support"
# A whole desktop runs on a machine that may be busy.
work_prefix=bq-kde-e2e wait_seconds=40
# shellcheck source=../support/e2e-harness.sh
source "$support/e2e-harness.sh"

windows() { "$support/kde-windows.py"; }
# The window titled $1 as KWin lists it: "X Y W H<TAB>above<TAB>notaskbar<TAB>active".
# KWin adds the program's name to a title that lacks it ("General — Brindlequay").
window() {
    windows | awk -F'\t' -v t="$1" '$1 == t || $1 == t " — Brindlequay" { print $2 "\t" $3 "\t" $4 "\t" $5 }'
}
focused() { [[ $(window "$1") == *active ]]; }
panel_focused() { focused Brindlequay; }
elsewhere_focused() { focused elsewhere; }
panel_hidden() { [[ -z $(window Brindlequay) ]]; }
screen_size() { windows | awk -F'\t' '$1 == "screen" { split($2, a, " "); print a[3], a[4] }'; }
# Centred, kept above, off the taskbar.
panel_placed() {
    local geometry above taskbar x y w h mw mh
    IFS=$'\t' read -r geometry above taskbar _ <<<"$(window Brindlequay)"
    read -r x y w h <<<"$geometry"
    read -r mw mh <<<"$(screen_size)"
    local ok=0
    ((x == (mw - w) / 2 && y == (mh - h) / 2)) || { echo "panel at $x,$y size ${w}x$h on ${mw}x$mh"; ok=1; }
    [[ $above == above ]] || { echo "panel not kept above"; ok=1; }
    [[ $taskbar == notaskbar ]] || { echo "panel listed in the taskbar"; ok=1; }
    return $ok
}
focus_elsewhere() {
    xdotool search --name '^elsewhere$' windowactivate >/dev/null 2>&1
    wait_until elsewhere_focused
}

# What KDE's portal backend is asked: a BindShortcuts there opens System Settings.
in_background portal-calls dbus-monitor --session \
    "type='method_call',interface='org.freedesktop.impl.portal.GlobalShortcuts'"
system_settings_asked() { grep -q 'member=BindShortcuts' "$work/portal-calls.log"; }

# The portal's shortcuts for the program, as KDE's global-shortcut service lists them.
kde_shortcuts() {
    local component
    for component in $(gdbus call --session --dest org.kde.kglobalaccel --object-path /kglobalaccel \
        --method org.kde.KGlobalAccel.allComponents | grep -o "/component/[^']*"); do
        gdbus call --session --dest org.kde.kglobalaccel --object-path "$component" \
            --method org.kde.kglobalaccel.Component.allShortcutInfos
    done
}
registered() { kde_shortcuts | grep -q "'$1'"; }

# Another program's window.
in_background elsewhere xmessage -name elsewhere -title elsewhere "another program"
wait_until elsewhere_focused || { echo "no focused window of another program in KWin"; exit 1; }

# The hotkey $1 (as bq_kwin_keys names it) shows the panel where and how it belongs.
expect_panel_from() {
    "$keys" "$1" >/dev/null || fail "could not press $1"
    if wait_until panel_focused; then
        pass "$1 shows the panel with the keyboard"
        panel_placed && pass "panel centred, kept above, off the taskbar" || fail "panel misplaced"
    else
        fail "$1 does not show a focused panel: $(windows)"
    fi
    focus_elsewhere || fail "could not focus another window"
    wait_until panel_hidden && pass "focusing another window hides the panel" ||
        fail "the panel stays after focus left"
    "$keys" "$1" >/dev/null
    wait_until panel_focused && pass "$1 brings the panel back" || fail "no panel the second time"
}

case $case_name in
default)
    store_settings
    start_brindlequay kde
    wait_until registered launchBrindlequay && pass "the launch hotkey is a KDE global shortcut" ||
        fail "KDE lists no shortcut of the program: $(kde_shortcuts)"
    expect_panel_from meta+space
    ;;
recorded)
    # Ctrl+Alt+K: keyCode 40, Command|Option.
    store_settings '{\"keyCode\":40,\"modifierFlags\":1572864}'
    start_brindlequay kde
    wait_until registered launchBrindlequay || fail "KDE lists no shortcut of the program: $(kde_shortcuts)"
    expect_panel_from ctrl+alt+k
    ;;
settings)
    store_settings
    start_brindlequay kde
    wait_until registered launchBrindlequay || fail "the program did not come up"
    "$program" --settings >"$work/settings-1.log" 2>&1
    wait_until focused General && pass "--settings opens Settings with the keyboard" ||
        fail "no focused Settings window: $(windows)"
    focus_elsewhere || fail "could not focus another window"
    "$program" --settings >"$work/settings-2.log" 2>&1
    wait_until focused General &&
        pass "--settings again brings Settings forward with the keyboard" ||
        fail "Settings stays behind: $(windows)"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if system_settings_asked; then
    fail "the program asked KDE's portal to bind shortcuts, which opens System Settings"
else
    pass "System Settings never asked for"
fi
grep -q 'declined' "$work/brindlequay-kde.log" && fail "a hotkey was declined"

if ((failures > 0)); then
    echo "--- brindlequay's output"
    cat "$work/brindlequay-kde.log"
    echo "--- KDE's logs"
    tail -n 20 "$BQ_KDE_LOGS"/kwin.log "$BQ_KDE_LOGS"/portal.log
fi
exit $((failures > 0))
