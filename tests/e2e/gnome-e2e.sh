#!/usr/bin/env bash
# The real brindlequay in a headless GNOME Shell (tests/support/with-gnome.sh, on Wayland
# or on Xorg), used as a person would; CASE picks one scenario, each in a fresh GNOME
# session:
#   recorded  a shortcut GNOME leaves free, recorded earlier, shows the panel with the
#             keyboard, centred, and the panel hides when another window takes the focus
#   refocused GNOME moves the focus to another window the moment the panel has it (as a
#             click there would); the panel leaves, and the hotkey brings it back with
#             the keyboard, twice in a row
#   taken     the default Super+Space, which GNOME binds itself, is reported
#   quit      the desktop entry's "Quit" action ends the running program
#   opened    Return on a text file opens it in its default application (a GTK program,
#             as editors are), whose window has the keyboard, the panel hidden
#   revealed  Ctrl+Return on it shows it in the file manager, whose window has the
#             keyboard, the panel hidden
#   preview   Space previews it above the panel, with the keyboard; Space there, and
#             Escape there, give the panel back the keyboard; a letter typed there
#             searches anew
#   overview  the hotkey pressed while the overview shows (GNOME refuses the panel the
#             keyboard then), Escape: a click on the other window hides the panel, and
#             the next hotkey brings it with the keyboard
# After each action the focus and the stacking (bottom to top) are printed as "state:".
set -uo pipefail

program=$1
case_name=$2
support="$(dirname "$0")/../support"
# A whole desktop runs on a machine that may be busy.
work_prefix=bq-gnome-e2e wait_seconds=40
# shellcheck source=../support/e2e-harness.sh
source "$support/e2e-harness.sh"

# Keys as a keyboard presses them, through one RemoteDesktop session for the whole test
# (a new session's first keys can miss the program on Xwayland).
#   keys ctrl+alt+k [escape ...] | keys --type TEXT
coproc gnome_keys { "$support/gnome-keys.py" --serve 2>"$work/gnome-keys.log"; }
pids+=("$gnome_keys_PID")
keys() {
    local line
    echo "$*" >&"${gnome_keys[1]}"
    while read -r line <&"${gnome_keys[0]}"; do
        [[ $line == done ]] && return 0
    done
    echo "the keyboard went: $(cat "$work/gnome-keys.log")"
    exit 1
}

# GNOME Shell's own view of its windows (--unsafe-mode lets us ask).
shell_eval() {
    local reply
    reply=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
    [[ $reply == "(true, "* ]] || return 1
    reply=${reply#(true, \'}
    echo "${reply%\')}"
}
focused_title() { shell_eval 'let w = global.display.focus_window; w ? w.get_title() : ""'; }
panel_focused() { [[ $(focused_title) == '"Brindlequay"' ]]; }
elsewhere_focused() { [[ $(focused_title) == '"elsewhere"' ]]; }
panel_shown() {
    [[ $(shell_eval 'global.get_window_actors().some(a => a.meta_window.get_title() === "Brindlequay" && a.visible && !a.meta_window.minimized)') == true ]]
}
panel_hidden() { ! panel_shown; }
panel_centred() {
    local rect
    rect=$(shell_eval 'let w = global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === "Brindlequay"); let r = w.get_frame_rect(); let m = global.display.get_monitor_geometry(w.get_monitor()); [r.x - m.x, r.y - m.y, r.width, r.height, m.width, m.height].join(" ")')
    rect=${rect//\"/}
    read -r x y w h mw mh <<<"$rect"
    ((x == (mw - w) / 2 && y == (mh - h) / 2)) ||
        { echo "panel at $x,$y size ${w}x$h on a ${mw}x$mh monitor"; return 1; }
}
focused_class() { shell_eval 'let w = global.display.focus_window; w ? w.get_wm_class() : ""'; }
# The titles of the shown windows, bottom to top.
stacking() {
    shell_eval 'global.get_window_actors().filter(a => a.visible).map(a => a.meta_window.get_title()).join(" | ")'
}
state() { echo "state: after $1: focus $(focused_title) ($(focused_class)); stacking $(stacking)"; }
title_focused() { [[ $(focused_title) == "\"$1\"" ]]; }
# The shown window titled $1 stands above the panel, or the panel is not shown.
above_panel() {
    [[ $(shell_eval "let t = global.get_window_actors().filter(a => a.visible).map(a => a.meta_window.get_title()); t.lastIndexOf(\"$1\") > t.indexOf(\"Brindlequay\")") == true ]]
}
overview_shown() { [[ $(shell_eval 'Main.overview.visible') == true ]]; }
elsewhere_shown() {
    [[ $(shell_eval 'global.get_window_actors().some(a => a.meta_window.get_title() === "elsewhere")') == true ]]
}
focus_elsewhere() {
    shell_eval 'global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === "elsewhere").activate(global.get_current_time())' >/dev/null
    wait_until elsewhere_focused
}

# The next time the panel takes the focus, GNOME hands it straight to the other window,
# as a click there would.
focus_elsewhere_when_panel_focused() {
    shell_eval 'const GLib = imports.gi.GLib; const id = global.display.connect("notify::focus-window", () => { const w = global.display.focus_window; if (!w || w.get_title() !== "Brindlequay") return; global.display.disconnect(id); GLib.idle_add(GLib.PRIORITY_DEFAULT, () => { global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === "elsewhere").activate(global.get_current_time()); return GLib.SOURCE_REMOVE; }); }); true' >/dev/null
}
# Every window-activation request sent to the window manager, as the root window sees
# them; one showing of the panel asks once: a second, later request takes the keyboard
# back from whatever the user (or GNOME) gave it to in between.
watch_requests() {
    : >"$work/requests.log"
    in_background requests xev -root -event structure -event substructure
}
requests() { grep -c '(_NET_ACTIVE_WINDOW)' "$work/requests.log"; }

# Ctrl+Alt+K: keyCode 40, Command|Option.
hotkey_shortcut='{\"keyCode\":40,\"modifierFlags\":1572864}'
record_hotkey() {
    store_settings "$hotkey_shortcut"
    start_brindlequay gnome
    wait_until registered '<Control><Alt>k' && pass "Ctrl+Alt+K is a GNOME custom shortcut" ||
        fail "no custom shortcut: $(custom_shortcuts)"
    sleep 0.5 # gsd-media-keys grabs the new binding through the shell
}

custom_shortcuts() { gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings; }
entry_of() {
    gsettings get org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/brindlequay-"$1"/ "$2"
}
registered() { [[ $(entry_of launchBrindlequay binding) == "'$1'" ]]; }

# Another program's window, through Xwayland as the panel.
in_background elsewhere xmessage -name elsewhere -title elsewhere "another program"
# A key press first: GNOME weighs focus requests against the user's last input, as on a
# desktop in use.
wait_until elsewhere_shown || { echo "no other window in GNOME"; exit 1; }
keys escape
wait_until elsewhere_focused || { echo "the other window has no focus"; exit 1; }

# Two text files in ~/work, and a default application for them, as a user's editor.
make_work_files() {
    mkdir -p "$HOME/work"
    printf 'Q3 figures\n' >"$HOME/work/zebra-report.txt"
    printf 'notes\n' >"$HOME/work/zebra-rest.txt"
    opened="$work/opened"
    install_default_editor "$opened"
}
# The file the selected row holds: the copy command puts it on the clipboard.
copied_file() {
    keys ctrl+c
    sleep 0.2
    xclip -o -selection clipboard -t text/uri-list 2>/dev/null
}
# Shows the panel with the keyboard, types "~/work/$1" and selects the first row, which
# must be the file $2, once the list shows it.
select_work_file() {
    local attempt
    panel_focused || keys ctrl+alt+k
    wait_until panel_focused || { fail "no focused panel (focus: $(focused_title))"; return 1; }
    for ((attempt = 0; attempt < 20; attempt++)); do
        keys ctrl+f # the search box, its text selected
        keys --type "~/work/$1"
        sleep 0.5
        keys down
        [[ $(copied_file) == *"/work/$2"* ]] && return 0
    done
    fail "the list never showed $2"
    return 1
}

# The key $1 (Return, Ctrl+Return) on the selected file gives the window titled $2 the
# keyboard, above the panel, which hides; $3 is the record of what that window's program
# was asked to show.
comes_to_front() {
    keys "${1,,}"
    wait_until title_focused "$2" && pass "$1: \"$2\" has the keyboard" ||
        fail "$1: the keyboard is with $(focused_title) (record: $(cat "$3" 2>/dev/null))"
    state "$1"
    above_panel "$2" && pass "$1: \"$2\" stands above the panel" || fail "$1: \"$2\" is below the panel"
    wait_until panel_hidden && pass "$1: the panel hides" || fail "$1: the panel stays up"
}

case $case_name in
opened)
    make_work_files
    record_hotkey
    select_work_file zebra-rep zebra-report.txt
    comes_to_front Return opened "$opened"
    ;;
revealed)
    make_work_files
    record_hotkey
    # Through Xwayland, where the window manager weighs the identifier by its time. A
    # native Wayland client hands it over as an activation token, which mutter honours
    # only once it has read the identifier's announcement from Xwayland: a file manager
    # already running, answering at once, may come before it on a busy machine.
    GDK_BACKEND=x11 in_background file-manager "$support/revealed-window.py" "$work/revealed"
    wait_until grep -qx ready "$work/file-manager.log" || fail "the file manager did not come up"
    select_work_file zebra-rep zebra-report.txt
    comes_to_front Ctrl+Return revealed "$work/revealed"
    ;;
preview)
    make_work_files
    record_hotkey
    select_work_file zebra-re zebra-report.txt
    preview="zebra-report.txt — Brindlequay" # the window system adds the program's name
    for closing in space escape letter; do
        keys space
        wait_until title_focused "$preview" && pass "Space: the preview has the keyboard" ||
            fail "Space: the keyboard is with $(focused_title)"
        state "Space"
        above_panel "$preview" && pass "Space: the preview stands above the panel" ||
            fail "Space: the preview is below the panel"
        if [[ $closing == letter ]]; then
            keys s
        else
            keys "$closing"
        fi
        wait_until eval '! above_panel "$preview"' || fail "$closing in the preview left it up"
        wait_until panel_focused && pass "$closing in the preview: the panel has the keyboard" ||
            fail "$closing in the preview: the keyboard is with $(focused_title)"
        state "$closing in the preview"
        # The list keeps its file, and takes the keys again.
        [[ $closing == letter ]] || wait_until eval '[[ $(copied_file) == */work/zebra-report.txt* ]]' ||
            fail "$closing in the preview: the list lost its file"
    done
    # "s" made "~/work/zebra-res", whose one row is the other file.
    keys down
    wait_until eval '[[ $(copied_file) == */work/zebra-rest.txt* ]]' &&
        pass "a letter typed in the preview searches anew" ||
        fail "the list after a letter typed in the preview holds $(copied_file)"
    ;;
overview)
    record_hotkey
    # Out from under the panel, which comes up in the middle.
    xdotool windowmove "$(xdotool search --name '^elsewhere$' | head -n1)" 20 20
    keys super
    wait_until overview_shown || fail "Super did not show the overview"
    keys ctrl+alt+k
    wait_until panel_shown || fail "the hotkey in the overview showed no panel"
    sleep 1
    state "the hotkey in the overview"
    keys escape
    wait_until eval '! overview_shown' || fail "Escape did not leave the overview"
    wait_until elsewhere_focused || fail "leaving the overview focused $(focused_title)"
    state "Escape"
    # A click on the other window, which has the keyboard (through Xwayland's XTEST).
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name '^elsewhere$' | head -n1)")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    wait_until panel_hidden && pass "a click on another window hides the panel shown without the keyboard" ||
        fail "the panel stays up without the keyboard"
    state "the click"
    keys ctrl+alt+k
    wait_until panel_focused && pass "the next hotkey brings the panel with the keyboard" ||
        fail "the next hotkey: the keyboard is with $(focused_title)"
    state "the next hotkey"
    ;;
recorded)
    record_hotkey
    [[ $(entry_of launchBrindlequay command) == "'$program launchBrindlequay'" ]] &&
        pass "its command is the program with the hotkey's name" ||
        fail "command is $(entry_of launchBrindlequay command)"
    keys ctrl+alt+k
    if wait_until panel_focused; then
        pass "Ctrl+Alt+K shows the panel with the keyboard"
        panel_centred && pass "panel centred" || fail "panel not centred"
    else
        fail "Ctrl+Alt+K does not show a focused panel (focus: $(focused_title))"
    fi
    focus_elsewhere || fail "could not focus another window"
    wait_until panel_hidden && pass "focusing another window hides the panel" ||
        fail "the panel stays after focus left"
    ;;
refocused)
    record_hotkey
    watch_requests
    for round in 1 2; do
        focus_elsewhere_when_panel_focused
        before=$(requests)
        keys ctrl+alt+k
        wait_until elsewhere_focused && wait_until panel_hidden &&
            pass "round $round: the panel leaves when GNOME moves the focus at once" ||
            fail "round $round: the panel stays (focus: $(focused_title))"
        sleep 1 # anything still on its way from the program
        elsewhere_focused && panel_hidden &&
            pass "round $round: the focus stays with the other window" ||
            fail "round $round: the panel took the focus back (focus: $(focused_title))"
        (($(requests) - before == 1)) && pass "round $round: one activation request" ||
            fail "round $round: $(($(requests) - before)) activation requests for one hotkey"
        keys ctrl+alt+k
        wait_until panel_focused && pass "round $round: the hotkey brings the panel back with the keyboard" ||
            fail "round $round: no focused panel after the hotkey (focus: $(focused_title))"
        focus_elsewhere && wait_until panel_hidden || fail "round $round: the panel did not leave"
    done
    ;;
taken)
    store_settings
    start_brindlequay gnome
    wait_until registered '<Super>space' || fail "Super+Space not registered: $(custom_shortcuts)"
    # In the recorder's words: the key's name, the hotkey's title, who holds it.
    taken='Super+Space ("Open Brindlequay") is used by GNOME for "Switch input source"'
    wait_until grep -qF "$taken" "$work/brindlequay-gnome.log" &&
        pass "Super+Space reported as GNOME's" ||
        fail "Super+Space not reported: $(cat "$work/brindlequay-gnome.log")"
    ;;
quit)
    store_settings
    start_brindlequay gnome
    wait_until registered '<Super>space' || fail "the program did not come up"
    "$program" --quit >"$work/quit.log" 2>&1 || fail "--quit failed: $(cat "$work/quit.log")"
    expect_quit "the desktop entry's \"Quit\" action"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

if ((failures > 0)); then
    echo "--- brindlequay's output"
    cat "$work/brindlequay-gnome.log"
    echo "--- GNOME's logs"
    tail -n 20 "$BQ_GNOME_LOGS"/gnome-shell.log "$BQ_GNOME_LOGS"/gsd-media-keys.log
fi
exit $((failures > 0))
