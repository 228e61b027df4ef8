#!/usr/bin/env bash
# The Windows program under Wine as a player meets it around itself, on a private X server
# with openbox in an English Wine prefix: started from C:\ out of folders whose names lie
# outside the code page ("Quillon Łódź", "Ελλάδα", "日本語"), as the portable zip and as the
# installed program with its defaults and %APPDATA%\Quillon, drawing the same pixels as
# from a plain folder; the price tape saved from Documents as "Цены.csv" and
# "Zakupy łódź.txt", then where the last save went; the program's own files refused; and
# its dialogs and boxes stacked over its always-on-top tape.
# Usage: run_wine_folders.sh ZIP WINE64 SCREENSHOT_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

zip=$(realpath "$1")
wine=$2
shots=$3
[[ -f $zip ]] || {
    echo "FAIL: no zip at $zip (scripts/windows.sh writes it)" >&2
    exit 1
}
mkdir -p "$shots"

tmp=$(mktemp -d)
pids=()
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit

start_x_server
unset QT_QPA_PLATFORM # the Windows program's platform is Windows'
start_openbox

export WINEPREFIX=$tmp/wine HOME=$tmp/home WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
wineserver=$(dirname "$(command -v "$wine")")/wineserver
"$wine" wineboot --init >"$tmp/wineboot.log" 2>&1 || fail "wineboot: $(cat "$tmp/wineboot.log")"
"$wineserver" -w
trap '"$wineserver" -k 2>/dev/null || true; kill_started; reap_started; rm -rf "$tmp"' EXIT

unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_env() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
drive_c=$(unix_path "C:\\")
drive_c=${drive_c%/}
appdata=$(unix_path "$(windows_env APPDATA)\\Quillon")
documents=$(unix_path "$(windows_env USERPROFILE)\\Documents")
mkdir -p "$documents"
data_files=(options.txt readme.txt armour.txt shields.txt weapons.txt)

# The zip's folder, unpacked once and copied wherever a case puts the program.
(cd "$tmp" && unzip -q "$zip" -d unpacked)
unpacked=$(dirname "$(find "$tmp/unpacked" -name quillon.exe | head -n1)")
[[ -d $unpacked ]] || fail "no quillon.exe in $zip"
# portable FOLDER: the zip's program and its data files, as a player unpacks it.
portable() {
    mkdir -p "$drive_c/$1"
    cp -r "$unpacked"/. "$drive_c/$1/"
}
# installed FOLDER: the program with its data files as defaults, none beside it.
installed() {
    portable "$1"
    mkdir -p "$drive_c/$1/defaults"
    local f
    for f in "${data_files[@]}"; do
        mv "$drive_c/$1/$f" "$drive_c/$1/defaults/"
    done
}

main_window() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^quillon.exe$' 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == Quillon ]] || continue
        read -r _ _ gw gh < <(geometry "$w")
        [[ "$gw x $gh" == "104 x 171" ]] && echo "$w" && return 0
    done
    return 1
}
# A box's text, read with Ctrl+C as a player copies it; empty when none is open.
box_text() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^quillon.exe$' 2>/dev/null); do
        [[ $w == "${win:-}" ]] && continue
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == Quillon ]] || continue
        printf 'none' | xclip -selection clipboard
        xdotool windowactivate --sync "$w" key ctrl+c 2>/dev/null || continue
        sleep 0.2
        timeout 5 xclip -o -selection clipboard 2>/dev/null || true
    done
}
# start_in WINDOWS_FOLDER WINDOWS_PROGRAM: the program started with that current folder;
# sets win to its main window.
start_in() {
    local from
    from=$(unix_path "$1")
    (cd "$from" && exec "$wine" "$2") >"$tmp/program.log" 2>&1 &
    win_pid=$!
    pids+=("$win_pid")
    # shellcheck disable=SC2034 # fail (common.sh) shows its log
    dir=$tmp/program
    win=""
    poll 60 eval 'win=$(main_window)' || fail "no main window of $2 started in $1: $(box_text)"
}
stop() {
    kill "$win_pid" 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    win=""
}
grab() { sleep 1 && import -window "$win" "$1" 2>/dev/null; }

step "the portable program in a plain folder, started there: the reference picture"
portable Plain
start_in 'C:\Plain' 'C:\Plain\quillon.exe'
grab "$tmp/plain.png"
[[ -z "$(box_text)" ]] || fail "a box at the plain start: $(box_text)"
stop

for folder in 'Gry\Quillon Łódź' 'Ελλάδα\日本語'; do
    step "the portable program in C:\\$folder, started from C:\\"
    portable "${folder//\\//}"
    start_in "C:\\" "C:\\$folder\\quillon.exe"
    [[ -z "$(box_text)" ]] || fail "started from C:\\ it reports: $(box_text)"
    grab "$tmp/here.png"
    differ=$(compare -metric AE "$tmp/plain.png" "$tmp/here.png" null: 2>&1 || true)
    [[ $differ == 0 ]] || {
        cp "$tmp/here.png" "$shots/wine-folder-differs.png"
        fail "in C:\\$folder $differ pixels differ from the plain folder's: the faces did not load"
    }
    stop
done

step "a message from C:\\Gry\\Quillon Łódź quotes the file's Windows-1252 text as it reads"
lodz="$drive_c/Gry/Quillon Łódź"
cp "$lodz/options.txt" "$tmp/options.lodz"
# A value as a Windows editor saves "Cotté".
sed -i 's/^Hints=.*/Hints=Cott\xe9\r/' "$lodz/options.txt"
(cd "$drive_c" && exec "$wine" 'C:\Gry\Quillon Łódź\quillon.exe') >"$tmp/program.log" 2>&1 &
win_pid=$!
pids+=("$win_pid")
win=""
expected="'Cotté' is not a valid integer value."
poll 60 eval '[[ "$(box_text)" == *"$expected"* ]]' || fail "no box saying '$expected': '$(box_text)'"
xdotool key Return
poll 60 eval 'win=$(main_window)' || fail "no main window after the box: '$(box_text)'"
stop
cp "$tmp/options.lodz" "$lodz/options.txt"

step "the installed program started from C:\\: %APPDATA%\\Quillon made from its defaults"
installed 'Programs/Quillon Łódź'
[[ ! -e $appdata ]] || fail "$appdata is there before the first start"
start_in "C:\\" 'C:\Programs\Quillon Łódź\quillon.exe'
[[ -z "$(box_text)" ]] || fail "the installed program reports: $(box_text)"
for f in "${data_files[@]}"; do
    cmp -s "$appdata/$f" "$drive_c/Programs/Quillon Łódź/defaults/$f" ||
        fail "$f in $appdata is not the default"
done
grab "$tmp/here.png"
differ=$(compare -metric AE "$tmp/plain.png" "$tmp/here.png" null: 2>&1 || true)
[[ $differ == 0 ]] || fail "the installed program's window differs in $differ pixels"
stop

step "a changed options.txt stays; a missing list comes back"
printf 'Ontop=0\r\nKeys=1\r\n' >"$appdata/options.txt"
rm "$appdata/armour.txt"
start_in "$(windows_env USERPROFILE)" 'C:\Programs\Quillon Łódź\quillon.exe'
[[ $(cat "$appdata/options.txt") == $'Ontop=0\r\nKeys=1\r' ]] ||
    fail "the start changed the player's options.txt: $(cat "$appdata/options.txt")"
cmp -s "$appdata/armour.txt" "$drive_c/Programs/Quillon Łódź/defaults/armour.txt" ||
    fail "armour.txt did not come back from the defaults"
sleep 1
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE &&
    fail "Ontop=0 in %APPDATA%\\Quillon but the window is on top: the wrong options were read"
stop

step "the price tape saved from Documents, then where the last save went"
start_in "C:\\" 'C:\Ελλάδα\日本語\quillon.exe'
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "Ontop=1 but not on top"
# menu KEYS...: a right click on the display, then keys to its entries.
menu() {
    xdotool windowactivate --sync "$win"
    xdotool mousemove --sync --window "$win" 40 25 click 3
    sleep 0.7
    xdotool key --delay 50 "$@"
}
named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
menu Up Up Up Return # Price tape
# shellcheck disable=SC2034 # read in the polled conditions
tape=""
poll 10 eval 'tape=$(named "^Price tape\$"); [[ -n $tape ]]' || fail "the price tape did not show"
xdotool windowactivate --sync "$win" key --delay 30 2 plus 3 Return
# over WINDOW WHAT: the window shows, and stands above the tape.
over() {
    # shellcheck disable=SC2034 # read in the polled condition
    local shown=$1
    poll 10 eval 'viewable "$shown" && stacked_over "$shown" "$tape"' || {
        import -window root "$shots/wine-under-tape.png" 2>/dev/null || true
        fail "$2 stands under the always-on-top price tape"
    }
}
# save_as NAME [csv]: Ctrl+S in the main window, the CSV kind chosen when asked, and NAME
# pasted into the save dialog as a player types it, then Enter.
save_dialog() { named '^Save the price tape$'; }
save_as() {
    xdotool windowactivate --sync "$win" key ctrl+s
    local dialog=""
    poll 15 eval 'dialog=$(save_dialog); [[ -n $dialog ]]' || fail "Ctrl+S opened no save dialog"
    over "$dialog" "the save dialog"
    sleep 0.5
    xdotool windowactivate --sync "$dialog"
    # The kind first: the dialog puts the kind's suffix on the name it holds.
    [[ ${2:-} == csv ]] && xdotool key --delay 100 Tab Down shift+Tab
    printf '%s' "$1" | xclip -selection clipboard
    xdotool key --delay 50 ctrl+a ctrl+v
    sleep 0.3
    xdotool key Return
}
gone() { [[ -z "$(save_dialog)" ]]; }
save_as 'Цены.csv' csv
poll 10 test -s "$documents/Цены.csv" || fail "Цены.csv is not in Documents: $(ls "$documents")"
poll 10 gone || fail "the save dialog stayed open"
save_as 'C:\Ελλάδα\Zakupy łódź.txt'
poll 10 test -s "$drive_c/Ελλάδα/Zakupy łódź.txt" || fail "no 'Zakupy łódź.txt': $(ls "$drive_c/Ελλάδα")"
poll 10 gone || fail "the save dialog stayed open"
save_as 'again.txt'
poll 10 test -s "$drive_c/Ελλάδα/again.txt" ||
    fail "a bare name was not saved where the last save went: $(ls "$drive_c/Ελλάδα")"
poll 10 gone || fail "the save dialog stayed open"

step "the program's own files refused, other files asked about: above the tape"
before=$(sha256sum <"$drive_c/Ελλάδα/日本語/options.txt")
save_as 'C:\Ελλάδα\日本語\options.txt'
expected="C:\\Ελλάδα\\日本語\\options.txt is one of Quillon's own files."
poll 15 eval '[[ "$(box_text)" == *"$expected"* ]]' || fail "no box saying '$expected': '$(box_text)'"
for w in $(xdotool search --onlyvisible --name '^Quillon$'); do
    [[ $w == "$win" ]] || over "$w" "the refusal's box"
done
[[ $(sha256sum <"$drive_c/Ελλάδα/日本語/options.txt") == "$before" ]] || fail "options.txt was overwritten"
xdotool key Return
poll 15 eval '[[ -n $(save_dialog) ]]' || fail "the dialog did not open again after the refusal"
over "$(save_dialog)" "the dialog opened again"
xdotool key Escape
poll 10 gone || fail "Escape left the save dialog open"
save_as 'again.txt'
poll 15 eval '[[ "$(box_text)" == *"again.txt already exists."* ]]' || fail "no question for again.txt: '$(box_text)'"
for w in $(xdotool search --onlyvisible --name '^Quillon$'); do
    [[ $w == "$win" ]] || over "$w" "the question whether to replace"
done
xdotool key n # No: back to the dialog
poll 15 eval '[[ -n $(save_dialog) ]]' || fail "No did not lead back to the dialog"
xdotool key Escape
poll 10 gone || fail "Escape left the save dialog open"

step "the options and the show/hide key's dialog above the tape"
# On a busy machine the key can come before the window has the keyboard back from the
# dialog that just closed: it is pressed again then.
options=""
for _ in 1 2 3; do
    xdotool windowactivate --sync "$win" key F1
    poll 10 eval 'options=$(named "^Options\$"); [[ -n $options ]]' && break
done
[[ -n $options ]] || fail "F1 opened no options"
over "$options" "the options dialog"
xdotool key alt+c
poll 10 eval '[[ -z $(named "^Options\$") ]]' || fail "Alt+C left the options open"
menu Up Up Up Up Return # Show/hide key…
hotkey=""
poll 10 eval 'hotkey=$(named "^Show/hide key\$"); [[ -n $hotkey ]]' || fail "no show/hide key dialog"
over "$hotkey" "the show/hide key's dialog"
xdotool key Escape
stop

# refused_list_edit: the list editor's OK in the folder that takes no file says so, in
# the same words, and leaves the editor open with the new item in it; Escape drops it.
refused_list_edit() {
    local editor=""
    xdotool windowactivate --sync "$win" key ctrl+e
    poll 15 eval 'editor=$(named "^Edit list"); [[ -n $editor ]]' || fail "Ctrl+E opened no list editor"
    xdotool windowactivate --sync "$editor" key --delay 30 ctrl+End Insert
    xdotool type --delay 30 "Patch Blade"
    xdotool key --delay 30 Tab 1 7 Return Return
    poll 15 eval '[[ "$(box_text)" == *"$notice"* ]]' ||
        fail "the list editor's OK said '$(box_text)', not '$notice'"
    xdotool key Return
    poll 10 eval '[[ -z "$(box_text)" ]]' || fail "the notice stayed"
    [[ -n $(named "^Edit list") ]] || fail "the refused OK closed the list editor"
    xdotool windowactivate --sync "$(named "^Edit list")" key Escape
    poll 10 eval '[[ -z $(named "^Edit list") ]]' || fail "Escape left the list editor open"
}

step "a portable copy in C:\Program Files\Quillon, which takes no file: said once"
portable 'Program Files/Quillon'
read_only=$drive_c/Program\ Files/Quillon
before=$(sha256sum <"$read_only/options.txt")
armour_before=$(sha256sum <"$read_only/armour.txt")
# Immutable: as root, whom file modes do not stop, the folder refuses every new file and
# its data files every write, as Program Files does for a player.
chattr +i "${data_files[@]/#/$read_only/}" "$read_only" || fail "chattr +i refused"
trap 'chattr -i "$read_only" "${data_files[@]/#/$read_only/}" 2>/dev/null; "$wineserver" -k 2>/dev/null || true; kill_started; reap_started; rm -rf "$tmp"' EXIT
start_in "C:\\" 'C:\Program Files\Quillon\quillon.exe'
[[ -z "$(box_text)" ]] || fail "a box at the start: $(box_text)"
menu Up Up Up Up Up Right Down Return # Opacity, 90 %
notice='Quillon cannot save in C:\Program Files\Quillon. Move the folder to one of your own, or use the installer.'
poll 15 eval '[[ "$(box_text)" == *"$notice"* ]]' || fail "no box saying '$notice': '$(box_text)'"
xdotool key Return
poll 10 eval '[[ -z "$(box_text)" ]]' || fail "the notice stayed"
# The choice holds for the session: the window is drawn at 90 %.
see_through() {
    local opacity
    opacity=$(xprop -id "$win" _NET_WM_WINDOW_OPACITY 2>/dev/null | awk '/=/ {print $3}')
    [[ -n $opacity ]] && ((opacity < 0xffffffff * 95 / 100))
}
poll 10 see_through ||
    fail "90 % was not applied after the refused save: $(xprop -id "$win" _NET_WM_WINDOW_OPACITY)"
menu Up Up Return # Keep this place: a save refused again, said no more
sleep 2
[[ -z "$(box_text)" ]] || fail "the folder was named a second time: $(box_text)"
[[ $(sha256sum <"$read_only/options.txt") == "$before" ]] || fail "options.txt changed"
refused_list_edit
[[ $(sha256sum <"$read_only/armour.txt") == "$armour_before" ]] || fail "armour.txt changed"
stop
chattr -i "$read_only" "${data_files[@]/#/$read_only/}"

step "all passed"
