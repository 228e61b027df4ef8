#!/usr/bin/env bash
# The list editor on a private X server, as a player meets it after a game's patch: a new
# item added by keys and priced, a block of 50 rows pasted from a spreadsheet's clipboard,
# a row refused by OK, Cancel leaving the file byte for byte, and two copies editing one
# list, whose second OK keeps the first one's change. Without a window manager, then the
# new item once more with openbox.
# Usage: run_listedit.sh QUILLON_BINARY DATA_DIR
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

# A working folder with the data files, the tape kept in tape.txt; sets dir.
prepare() {
    dir=$tmp/$1
    mkdir -p "$dir"
    cp "$data"/{options.txt,readme.txt,armour.txt,shields.txt,weapons.txt} "$dir/"
    printf 'KeepTape=1\r\n' >>"$dir/options.txt"
}
# launch: one more copy of the program in $dir; its process id in app_pid.
launch() {
    (cd "$dir" && exec "$app") >>"$dir.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; }
window_of() { windows_of "$@" | head -n1; }
has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
# main_of PID: sets wid to that copy's main window.
main_of() {
    local pid=$1
    wid=""
    poll 10 eval 'wid=$(window_of "$pid" "^Quillon\$"); [[ -n $wid ]]' || fail "no Quillon window of $pid"
}
# to WINDOW: gives it the keyboard, as a click on it would.
to() {
    if [[ -n ${wm_pid:-} ]]; then
        timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    else
        xdotool windowfocus --sync "$1"
    fi
    poll 10 has_focus "$1" || fail "window $1 did not take the keyboard"
}
# open_editor PID: Ctrl+E on that copy's main window; sets editor to the dialog.
open_editor() {
    local pid=$1
    main_of "$pid"
    to "$wid"
    xdotool key ctrl+e
    editor=""
    poll 10 eval 'editor=$(window_of "$pid" "^Edit list"); [[ -n $editor ]]' ||
        fail "Ctrl+E opened no list editor"
    poll 10 has_focus "$editor" || fail "the list editor did not get the keyboard"
}
editor_gone() { [[ -z "$(window_of "$1" '^Edit list')" ]]; }
type_text() { xdotool type --delay 20 "$1"; }
tape_has() { grep -qF -- "$1" "$dir/tape.txt" 2>/dev/null; }
expect_bytes() {
    cmp -s "$1" "$2" || fail "$3: $(basename "$1") holds $(od -c "$1" | tail -n 4 | head -n 3)"
}

# new_item: weapons, Ctrl+E, Ctrl+End, Insert, the name, Tab, the ingots, Enter twice; the
# item is priced from the reloaded list (reversed below the heading, so it comes first).
new_item() {
    prepare "$1"
    cp "$dir/weapons.txt" "$tmp/weapons.before"
    launch
    main_of "$app_pid"
    to "$wid"
    xdotool key alt+w
    open_editor "$app_pid"
    xdotool key ctrl+End Insert
    type_text "Patch Blade"
    xdotool key Tab
    type_text "17"
    xdotool key Return Return
    poll 10 editor_gone "$app_pid" || fail "$1: OK left the editor open"
    { cat "$tmp/weapons.before"; printf 'Patch Blade=17\r\n'; } >"$tmp/weapons.expected"
    expect_bytes "$dir/weapons.txt" "$tmp/weapons.expected" "$1: the new item"
    poll 10 tape_has "weapons.txt: 1 item changed" || fail "$1: the tape noted no change"
    to "$wid"
    xdotool key Tab Down
    # 17 ingots at the weapons' medium value, 10.
    poll 10 tape_has $'Patch Blade \xc2\xb7 MQ \xc2\xb7 17 \xc3\x97 10 = 170' ||
        fail "$1: the new item was not priced: $(tail -n 2 "$dir/tape.txt")"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
}

step "a patch's new item added by keys and priced"
new_item newitem

step "50 rows pasted from a spreadsheet's clipboard"
prepare paste
cp "$dir/armour.txt" "$tmp/armour.before"
for ((i = 1; i <= 50; i++)); do printf 'Patch plate %d\t%d\r\n' "$i" "$i"; done |
    xclip -selection clipboard
launch
open_editor "$app_pid"
# At the last row: the block goes in before it.
xdotool key ctrl+End ctrl+v Return
poll 10 editor_gone "$app_pid" || fail "OK after the paste left the editor open"
{
    head -n -1 "$tmp/armour.before"
    for ((i = 1; i <= 50; i++)); do printf 'Patch plate %d=%d\r\n' "$i" "$i"; done
    tail -n 1 "$tmp/armour.before"
} >"$tmp/armour.expected"
expect_bytes "$dir/armour.txt" "$tmp/armour.expected" "the pasted rows"
poll 10 tape_has "armour.txt: 50 items changed" || fail "the tape noted no 50 changes"

step "a refused row, then Cancel: the file byte for byte"
cp "$dir/armour.txt" "$tmp/armour.before"
open_editor "$app_pid"
# The first item's ingots typed over with a trailing space, which the price cannot read.
xdotool key Right
type_text "12 "
xdotool key Return Return
box=""
poll 10 eval 'box=$(windows_of "$app_pid" "^Quillon\$" | grep -vx "$wid" | head -n1); [[ -n $box ]]' ||
    fail "OK showed no box for the wrong row"
poll 10 has_focus "$box" || fail "the box did not get the keyboard"
xdotool key Return
poll 10 eval '[[ -z "$(windows_of "$app_pid" "^Quillon\$" | grep -vx "$wid")" ]]' ||
    fail "Enter did not close the box"
[[ -n "$(window_of "$app_pid" '^Edit list')" ]] || fail "the refused OK closed the editor"
poll 10 has_focus "$editor" || fail "the keyboard did not come back to the editor"
expect_bytes "$dir/armour.txt" "$tmp/armour.before" "the refused row"
# More edits, then Escape: nothing of them reaches the file.
xdotool key Delete Insert
type_text "Nothing"
xdotool key Return Escape
poll 10 editor_gone "$app_pid" || fail "Escape left the editor open"
expect_bytes "$dir/armour.txt" "$tmp/armour.before" "Cancel"
[[ ! -e $dir/armour.txt.lock ]] || fail "the editor left armour.txt.lock behind"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

step "two copies edit the shields list; the second OK keeps the first one's change"
prepare twocopies
launch
first=$app_pid
launch
second=$app_pid
for copy in "$first" "$second"; do
    main_of "$copy"
    to "$wid"
    xdotool key alt+s
done
# The first copy changes the first item's ingots and waits; the second changes the third
# item's and saves; then the first saves.
open_editor "$first"
first_editor=$editor
xdotool key Right
type_text "33"
xdotool key Return
open_editor "$second"
xdotool key Down Down Right
type_text "55"
xdotool key Return Return
poll 10 editor_gone "$second" || fail "the second copy's OK left its editor open"
to "$first_editor"
xdotool key Return
poll 10 editor_gone "$first" || fail "the first copy's OK left its editor open"
awk -F= 'NR == 2 || NR == 4 {print $2}' "$dir/shields.txt" | tr -d '\r' | paste -sd ' ' >"$tmp/two"
[[ "$(cat "$tmp/two")" == "33 55" ]] ||
    fail "after both saves the first and third items hold '$(cat "$tmp/two")', not '33 55'"
kill "$first" "$second"
wait "$first" "$second" 2>/dev/null || true

step "with openbox: the new item again"
openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
pids+=("$wm_pid")
poll 30 test -e "$tmp/wm-ready" || fail "openbox did not start: $(cat "$tmp/openbox.log")"
new_item withwm

step "all passed"
