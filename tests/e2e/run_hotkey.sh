#!/usr/bin/env bash
# The show/hide key and the keyboard's way on a private X server, without a window
# manager and with openbox, by real keys and clicks (xdotool), xev standing in for the
# game: the key dialog keeps the key through modifiers pressed alone and presses its own
# buttons by their Alt letters; keypad keys are held as the keypad's and a shifted
# character as the key that types it; Quillon's own keys are refused; a key another copy
# let go is taken; the key puts the program away with its open dialog and brings both
# back; clicks on the tape and the closing of every dialog leave the keys with the
# calculator; and without a window manager the first press after "-" hides the window.
# Usage: run_hotkey.sh QUILLON_BINARY DATA_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

app=$(realpath "$1")
data=$(realpath "$2")
tmp=$(mktemp -d)
pids=()
step() { echo "--- $*"; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit
start_x_server
step "X server on $DISPLAY"

# prepare NAME [LINE...]: a working folder with the data files, the lines appended to
# options.txt, keyboard input on and "Keep Quillon on top" off, so that the game can
# cover it; sets dir.
prepare() {
    dir=$tmp/$1
    shift
    mkdir -p "$dir"
    cp "$data"/{options.txt,readme.txt,armour.txt,shields.txt,weapons.txt} "$dir/"
    sed -i -E -e 's/^Ontop=[^\r]*/Ontop=0/' -e 's/^Keys=[^\r]*/Keys=1/' -e '/^HotKey=/d' \
        "$dir/options.txt"
    local line
    for line in "$@"; do printf '%s\r\n' "$line" >>"$dir/options.txt"; done
}
launch() {
    (cd "$dir" && exec "$app") >"$dir.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; }
window_of() { windows_of "$@" | head -n1; }
find_main() {
    wid=""
    poll 10 eval 'wid=$(window_of "$app_pid" "^Quillon\$"); [[ -n $wid ]]' ||
        fail "no Quillon window within 10 s"
    poll 10 has_focus "$wid" || xdotool windowfocus --sync "$wid" 2>/dev/null || true
}
quit() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
}
has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
hotkey_line() { tr -d '\r' <"$dir/options.txt" | grep '^HotKey=' || true; }
# The display, read through Ctrl+C: the keys reach the calculator when it reads $1.
clip_is() { [[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "$1" ]]; }
display_is() {
    printf 'none' | xclip -selection clipboard
    xdotool key ctrl+c
    poll 5 clip_is "$1"
}
# keys_reach_calculator WHAT: Backspace 7 typed now shows 7.
keys_reach_calculator() {
    poll 10 has_focus "$wid" || fail "$1: the keys are not with the main window (focus on $(xdotool getwindowfocus))"
    xdotool key BackSpace 7
    display_is 7 || fail "$1: Backspace 7 does not show 7 (clipboard '$(timeout 5 xclip -o -selection clipboard)')"
}
right_click_display() {
    local _
    for _ in 1 2; do
        xdotool mousemove 1 1 mousemove --sync --window "$wid" 40 25 click 3
        poll 5 eval '[[ -n "$(window_of "$app_pid" "^$")" ]]' && return 0
        xdotool key Escape
    done
    fail "a right click on the display opened no menu"
}
# The menu ends with "Show/hide key…", "Price tape", "Keep this place", "Keep the tape";
# Up from the top wraps round to the last.
open_key_dialog() {
    right_click_display
    xdotool key Up Up Up Up Return
    poll 10 eval 'dlg=$(window_of "$app_pid" "^Show/hide key\$"); [[ -n $dlg ]]' ||
        fail "$1: \"Show/hide key…\" opened no dialog"
    poll 10 has_focus "$dlg" || xdotool windowfocus --sync "$dlg" 2>/dev/null || true
    sleep 0.3
}
dialog_closed() { [[ -z "$(window_of "$app_pid" '^Show/hide key$')" ]]; }
# The game: a plain X client that takes the keyboard and covers the screen; its log
# shows every key it receives.
start_game() {
    xev -name game -geometry 1024x768+0+0 >"$tmp/game.log" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
    poll 10 eval 'game=$(xdotool search --onlyvisible --name "^game\$" 2>/dev/null | head -n1); [[ -n $game ]]' ||
        fail "the stand-in game showed no window"
}
stop_game() { kill "$game_pid" 2>/dev/null || true; }
game_takes_keyboard() {
    if [[ -n ${wm_pid:-} ]]; then
        timeout 10 xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true
    else
        xdotool windowraise "$game" windowfocus --sync "$game"
    fi
    poll 10 has_focus "$game" || fail "the game did not take the keyboard"
}
up_and_active() { viewable "$wid" && has_focus "$wid" && stacked_over "$wid" "$game"; }
# toggles WHAT KEY: over the game, the key brings Quillon up and puts it away again.
toggles() {
    game_takes_keyboard
    xdotool key --clearmodifiers "$2"
    poll 10 up_and_active || fail "$1: $2 did not bring Quillon up over the game"
    xdotool key --clearmodifiers "$2"
    poll 10 eval '! viewable "$wid"' || fail "$1: $2 did not put the active Quillon away"
    xdotool key --clearmodifiers "$2"
    poll 10 up_and_active || fail "$1: $2 did not bring Quillon back"
}
# leaves_to_game WHAT KEY KEYSYM: the key reaches the game and Quillon stays away.
leaves_to_game() {
    game_takes_keyboard
    : >"$tmp/game.log"
    xdotool key --clearmodifiers "$2"
    poll 5 grep -q "$3" "$tmp/game.log" || fail "$1: the game did not receive $2"
    sleep 0.3
    ! up_and_active || fail "$1: $2 toggled Quillon"
}

game="" dlg="" box=""
for wm in none openbox; do
    unset wm_pid
    if [[ $wm == openbox ]]; then
        openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
        wm_pid=$!
        pids+=("$wm_pid")
        poll 30 test -e "$tmp/wm-ready" || fail "openbox did not start"
    fi

    step "$wm: the field keeps the key through modifiers alone; Alt+N is \"No key\""
    prepare "field-$wm" "HotKey=Ctrl+Alt+Q"
    before=$(sha256sum <"$dir/options.txt")
    launch
    find_main
    open_key_dialog "$wm"
    xdotool key ctrl
    sleep 1.2
    xdotool key shift
    sleep 0.3
    xdotool key Return
    poll 10 dialog_closed || fail "$wm: Enter left the dialog open"
    [[ "$(sha256sum <"$dir/options.txt")" == "$before" ]] ||
        fail "$wm: modifiers alone, then OK, changed options.txt to '$(hotkey_line)'"
    keys_reach_calculator "$wm: after the key dialog"
    open_key_dialog "$wm"
    xdotool key ctrl+c
    sleep 0.3
    xdotool key Return
    poll 10 dialog_closed || fail "$wm: Enter after a refused key left the dialog open"
    [[ "$(sha256sum <"$dir/options.txt")" == "$before" ]] ||
        fail "$wm: Ctrl+C was taken as the key: '$(hotkey_line)'"
    # The X server keeps Ctrl+Alt+keypad + for itself (no client sees it): the field
    # keeps its key.
    open_key_dialog "$wm"
    xdotool key ctrl+alt+KP_Add
    sleep 0.3
    xdotool key Return
    poll 10 dialog_closed || fail "$wm: Enter left the dialog open"
    [[ "$(sha256sum <"$dir/options.txt")" == "$before" ]] ||
        fail "$wm: Ctrl+Alt+keypad + changed the key to '$(hotkey_line)'"

    step "$wm: keypad keys recorded as the keypad's"
    for pressed in "ctrl+KP_Multiply|Ctrl+Num+*" "ctrl+alt+KP_1|Ctrl+Alt+Num+1"; do
        IFS='|' read -r key text <<<"$pressed"
        open_key_dialog "$wm"
        xdotool key "$key"
        sleep 0.3
        xdotool key Return
        poll 10 eval '[[ "$(hotkey_line)" == "HotKey=$text" ]]' ||
            fail "$wm: $key was stored as '$(hotkey_line)', not HotKey=$text"
    done
    open_key_dialog "$wm"
    xdotool key alt+n
    poll 10 dialog_closed || fail "$wm: Alt+N did not press \"No key\""
    [[ -z "$(hotkey_line)" ]] || fail "$wm: Alt+N left '$(hotkey_line)'"
    keys_reach_calculator "$wm: after \"No key\""
    quit

    step "$wm: keypad keys and a shifted character held as pressed"
    start_game
    for held in "Ctrl+Num+*|ctrl+KP_Multiply|ctrl+8|keysym 0x38, 8" \
        "Ctrl+Alt+Num+1|ctrl+alt+KP_1|ctrl+alt+1|keysym 0x31, 1" \
        "Ctrl++|ctrl+plus|ctrl+equal|keysym 0x3d, equal"; do
        IFS='|' read -r text key other sym <<<"$held"
        prepare "held-$wm-${#text}" "HotKey=$text"
        launch
        find_main
        toggles "$wm: HotKey=$text" "$key"
        leaves_to_game "$wm: HotKey=$text" "$other" "$sym"
        quit
    done

    step "$wm: a key another copy let go is taken at the dialog's OK"
    prepare "first-$wm" "HotKey=Ctrl+Alt+Q"
    launch
    first_pid=$app_pid
    find_main
    prepare "second-$wm" "HotKey=Ctrl+Alt+Q"
    launch
    find_main
    kill "$first_pid"
    wait "$first_pid" 2>/dev/null || true
    open_key_dialog "$wm"
    xdotool key Return
    poll 10 dialog_closed || fail "$wm: OK left the dialog open"
    toggles "$wm: the key let go by the other copy" ctrl+alt+q

    step "$wm: with the options open the key puts both away and brings both back"
    xdotool key F1
    opts=""
    poll 10 eval 'opts=$(window_of "$app_pid" "^Options\$"); [[ -n $opts ]]' || fail "$wm: F1 opened no options"
    poll 10 has_focus "$opts" || fail "$wm: the options do not have the keys"
    xdotool key --clearmodifiers ctrl+alt+q
    poll 10 eval '! viewable "$wid" && ! viewable "$opts"' ||
        fail "$wm: the key left Quillon on screen (main $(viewable "$wid" && echo up), options $(viewable "$opts" && echo up))"
    xdotool key --clearmodifiers ctrl+alt+q
    poll 10 eval 'viewable "$wid" && viewable "$opts" && has_focus "$opts" && stacked_over "$opts" "$wid"' ||
        fail "$wm: the key did not bring back Quillon with its options on top and active"
    xdotool key alt+c
    poll 10 eval '[[ -z "$(window_of "$app_pid" "^Options\$")" ]]' || fail "$wm: Alt+C left the options open"
    keys_reach_calculator "$wm: after the options"
    stop_game

    step "$wm: clicks on the tape and its Save dialog leave the keys with the calculator"
    right_click_display
    xdotool key Up Up Up Return # "Price tape"
    tape=""
    poll 10 eval 'tape=$(window_of "$app_pid" "^Price tape\$"); [[ -n $tape ]]' || fail "$wm: no price tape"
    xdotool key BackSpace 2 plus 3 Return
    sleep 0.3
    for at in "40 30" "20 160" "70 160"; do # a line, "Copy all", "Clear"
        read -r x y <<<"$at"
        xdotool mousemove --sync --window "$tape" "$x" "$y" click 1
        sleep 0.3
        keys_reach_calculator "$wm: after a click at $x,$y on the tape"
    done
    xdotool mousemove --sync --window "$tape" 115 160 click 1 # "Save…"
    poll 10 eval '[[ -n "$(window_of "$app_pid" "^Save the price tape\$")" ]]' ||
        fail "$wm: Save… opened no dialog"
    sleep 0.5
    xdotool key Escape
    poll 10 eval '[[ -z "$(window_of "$app_pid" "^Save the price tape\$")" ]]' ||
        fail "$wm: Escape left the Save dialog open"
    keys_reach_calculator "$wm: after the Save dialog"

    step "$wm: an error box goes away and comes back with the program, then hands back the keys"
    xdotool key BackSpace 1 slash 0 Return # a division by zero
    box=""
    poll 10 eval 'box=$(windows_of "$app_pid" "^Quillon\$" | grep -vx "$wid" | head -n1); [[ -n $box ]]' ||
        fail "$wm: no box said 1 / 0 cannot be worked out"
    poll 10 has_focus "$box" || fail "$wm: the box does not have the keys"
    xdotool key --clearmodifiers ctrl+alt+q
    poll 10 eval '! viewable "$wid" && ! viewable "$box"' || fail "$wm: the key left Quillon or its box on screen"
    xdotool key --clearmodifiers ctrl+alt+q
    poll 10 eval 'viewable "$wid" && viewable "$box" && has_focus "$box"' ||
        fail "$wm: the key did not bring back Quillon with its box active"
    xdotool key Return
    poll 10 eval '! viewable "$box"' || fail "$wm: Enter left the box open"
    keys_reach_calculator "$wm: after the box"

    if [[ $wm == none ]]; then
        step "$wm: the first press after \"-\" hides the window"
        xdotool mousemove --sync --window "$wid" 84 9 click 1 # btnMinimize
        sleep 0.3
        xdotool key --clearmodifiers ctrl+alt+q
        poll 5 eval '! viewable "$wid"' || fail "$wm: the first press after \"-\" left the window up"
    fi
    quit
done
echo "hotkey: all checks passed"
