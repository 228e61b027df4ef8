#!/usr/bin/env bash
# The Windows program under Wine on a private X server with openbox, beside the Linux
# program on the same server: the same walk of keys and list picks must give the same
# display texts step by step (read with Ctrl+C), and with Wine's colours set to the Linux
# defaults the same pixels; it must stay on top, drag, keep its place, and report a save
# that another program's open file refuses without losing the file. Then, as a player
# meets them first: a pick through the open list after "100 +", the kinds and qualities
# by Alt and a letter (against the Linux program), a start with Hints=off, the tape kept
# across a restart, and the show/hide key set by keys and pressed while another program
# holds the keyboard; a place kept on a second monitor, and the options opened there;
# a new item added in the list editor by keys, and priced; two copies in one folder
# whose saves overlap keep each other's values.
# Usage: run_wine.sh LINUX_PROGRAM DATA_DIR SCREENSHOT_DIR WINE64 WINDOWS_BUILD QT_WINDOWS [ZIP]
#   WINDOWS_BUILD  the Windows tests' build folder: quillon/quillon.exe, holdopen.exe and
#                  qt/fonts; QT_WINDOWS  the Qt for Windows those were built with;
#   ZIP            the portable zip; when it exists its program is run instead.
# The program runs from a folder whose path has spaces and letters outside ASCII.
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

linux_app=$(realpath "$1")
data=$(realpath "$2")
shots=$3
wine=$4
windows_build=$(realpath "$5")
qt_windows=$6
zip=${7:-}
mkdir -p "$shots"

tmp=$(mktemp -d)
pids=()
step() { echo "--- $*"; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit

# --- the program's folder, as a user unpacks it ---------------------------------------
folder="$tmp/Programme für Spieler/Quillon Schmiede"
mkdir -p "$folder"
if [[ -n $zip && -f $zip ]]; then
    step "the program from $(basename "$zip")"
    (cd "$tmp" && unzip -q "$zip" -d unpacked)
    exe=$(find "$tmp/unpacked" -name quillon.exe | head -n1)
    [[ -n $exe ]] || fail "no quillon.exe in $zip"
    cp -r "$(dirname "$exe")"/. "$folder/"
else
    step "the cross-built program with Qt's DLLs beside it"
    cp "$windows_build/quillon/quillon.exe" "$folder/"
    cp "$qt_windows"/bin/Qt6{Core,Gui,Widgets}.dll "$folder/"
    mkdir -p "$folder/platforms"
    cp "$qt_windows/plugins/platforms/qwindows.dll" "$folder/platforms/"
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$folder/"
    done
    cp -r "$windows_build/qt/fonts" "$folder/"
    cp "$data"/*.txt "$folder/"
fi
cp "$windows_build/holdopen.exe" "$tmp/"

# --- X, openbox and a Wine prefix of this run's own ----------------------------------
start_x_server
unset QT_QPA_PLATFORM # the Windows program's platform is Windows'
step "X server on $DISPLAY"
openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
pids+=($!)
poll 30 test -e "$tmp/wm-ready" || fail "openbox did not start: $(cat "$tmp/openbox.log")"

export WINEPREFIX=$tmp/wine HOME=$tmp/home WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
wineserver=$(dirname "$wine")/wineserver
"$wine" wineboot --init >"$tmp/wineboot.log" 2>&1 || fail "wineboot: $(cat "$tmp/wineboot.log")"
# Wine's system colours set to the Linux program's defaults (Qt's Fusion palette), so that
# the two draw the same pixels.
cat >"$tmp/colours.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Control Panel\Colors]
"ButtonFace"="239 239 239"
"ButtonHilight"="255 255 255"
"ButtonLight"="202 202 202"
"ButtonShadow"="159 159 159"
"ButtonDkShadow"="118 118 118"
"ButtonText"="0 0 0"
"Window"="255 255 255"
"WindowText"="0 0 0"
"Hilight"="48 140 198"
"HilightText"="255 255 255"
"ActiveTitle"="48 140 198"
"TitleText"="255 255 255"
EOF
"$wine" regedit /S "$tmp/colours.reg" >/dev/null 2>&1 || fail "regedit refused the colours"
"$wineserver" -w
trap '"$wineserver" -k 2>/dev/null || true; kill_started; reap_started; rm -rf "$tmp"' EXIT

# --- helpers ---------------------------------------------------------------------------
linux_dir=$tmp/linux
mkdir -p "$linux_dir"
cp "$data"/*.txt "$linux_dir/"

start_windows() {
    (cd "$folder" && exec "$wine" quillon.exe) >"$tmp/windows.log" 2>&1 &
    # shellcheck disable=SC2034 # fail (common.sh) shows its log
    dir=$tmp/windows
    win_pid=$!
    pids+=("$win_pid")
}
start_linux() {
    (cd "$linux_dir" && exec env QT_QPA_PLATFORM=xcb "$linux_app") >"$tmp/linux.log" 2>&1 &
    lin_pid=$!
    pids+=("$lin_pid")
}
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}
# window_of CLASS: the mapped 104 x 171 "Quillon" window of that WM_CLASS instance.
window_of() {
    local w
    for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == Quillon ]] || continue
        read -r _ _ gw gh < <(geometry "$w")
        [[ "$gw x $gh" == "104 x 171" ]] && echo "$w" && return 0
    done
    return 1
}
find_window() {
    local class=$1 var=$2
    poll 60 eval "$var=\$(window_of $class)" || fail "no 104 x 171 window of $class within 60 s"
}
# clipboard_after WINDOW: activates the window, presses Ctrl+C and prints the clipboard.
copied() {
    printf 'none' | xclip -selection clipboard
    xdotool windowactivate --sync "$1"
    xdotool key ctrl+c
    local i text
    for ((i = 0; i < 30; i++)); do
        text=$(timeout 1 xclip -o -selection clipboard 2>/dev/null || true)
        [[ $text != none ]] && break
        sleep 0.1
    done
    printf '%s' "$text"
}
# keys WINDOW KEY...: real key presses to the window once it is the active one.
keys() {
    local w=$1
    shift
    xdotool windowactivate --sync "$w"
    xdotool key --delay 30 "$@"
}
grab() { import -window "$1" "$2" 2>/dev/null; }
# dark IMAGE: pixels darker than mid-grey inside the faces of the keypad's keys.
dark() {
    local total=0 n x y w h
    while read -r x y w h; do
        n=$(convert "$1" -crop "$((w - 4))x$((h - 4))+$((x + 4))+$((y + 17))" +repage \
            -colorspace Gray -depth 8 txt:- | awk -F'[(,)]' 'NR > 1 && $3 + 0 < 128 {n++} END {print n + 0}')
        total=$((total + n))
    done <<'KEYS'
5 23 15 14
22 23 15 14
39 23 15 14
56 23 15 14
75 23 20 14
5 39 15 14
22 39 15 14
39 39 15 14
56 39 15 14
75 39 20 14
5 55 15 14
22 55 15 14
39 55 15 14
56 55 15 14
5 71 15 14
22 71 15 14
39 71 15 14
56 71 15 14
KEYS
    echo "$total"
}

# --- the two programs side by side -----------------------------------------------------
lin="" win="" # set by find_window
start_linux
find_window quillon lin
start_windows
find_window quillon.exe win
step "Linux window $lin, Windows window $win"
read -r wx wy _ _ < <(geometry "$win")
read -r lx ly _ _ < <(geometry "$lin")
[[ "$wx $wy" == "$lx $ly" ]] || fail "the Windows program opened at $wx,$wy, the Linux one at $lx,$ly"
xdotool windowmove "$lin" 40 40
poll 10 eval '[[ "$(geometry "$lin")" == "40 40 104 171" ]]' || fail "the Linux window did not move aside"

step "stay on top"
state=$(xprop -id "$win" _NET_WM_STATE 2>/dev/null || true)
[[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "Ontop=1 but the Windows program is not above others: $state"

step "the same pixels, but for the two Arial keys"
grab "$win" "$tmp/windows.png"
grab "$lin" "$tmp/linux.png"
cp "$tmp/windows.png" "$shots/wine-main.png"
# btnMinimize (79,4 10x10) and btnEquals (77,70 20x30) are drawn in Arial, which each
# system finds its own face for.
mask() { convert "$1" -fill black -draw 'rectangle 79,4 88,13' -draw 'rectangle 77,70 96,99' "$2"; }
mask "$tmp/windows.png" "$tmp/windows-masked.png"
mask "$tmp/linux.png" "$tmp/linux-masked.png"
differ=$(compare -metric AE "$tmp/windows-masked.png" "$tmp/linux-masked.png" null: 2>&1 || true)
win_dark=$(dark "$tmp/windows.png")
lin_dark=$(dark "$tmp/linux.png")
step "dark pixels in the keypad's captions: Windows $win_dark, Linux $lin_dark; $differ pixels differ"
[[ $differ == 0 ]] || fail "$differ pixels differ from the Linux program's outside the Arial keys"
((win_dark > 150)) || fail "only $win_dark dark pixels in the keypad's captions"

step "a walk of keys and two list picks, step by step against the Linux program"
# Each step: keys to press, then the display read back from both.
walk=(
    "7"
    "asterisk 6"
    "Return"
    "BackSpace 1 2 period 5"
    "plus 3"
    "Return"
    "BackSpace Tab Down"
    "plus"
    "Tab Down Down"
    "Return"
    "BackSpace 9 9 9 9 9 9 9 asterisk 9 9 9 9 Return"
)
for keys_of_step in "${walk[@]}"; do
    # shellcheck disable=SC2086
    keys "$lin" $keys_of_step
    # shellcheck disable=SC2086
    keys "$win" $keys_of_step
    sleep 0.2
    l=$(copied "$lin")
    w=$(copied "$win")
    echo "    $keys_of_step: Linux '$l', Windows '$w'"
    [[ -n $l && $l == "$w" ]] || fail "after '$keys_of_step' the Windows program shows '$w', the Linux one '$l'"
done

# pick_by_keys WINDOW KEY...: the display takes the focus and KEYs after C, then Tab and
# Alt+Down open the item list and Down and Enter pick from it; prints the display.
pick_by_keys() {
    local w=$1
    shift
    xdotool windowactivate --sync "$w"
    xdotool mousemove --window "$w" 50 25 click 1
    xdotool key --delay 30 BackSpace "$@" Tab alt+Down
    sleep 0.7
    xdotool key --delay 150 Down Return
    sleep 0.5
    copied "$w"
}
step "a pick by keys through the open list after 100 +, and kinds and qualities by Alt"
lin_pick=$(pick_by_keys "$lin" alt+a alt+m 1 0 0 plus)
win_pick=$(pick_by_keys "$win" alt+a alt+m 1 0 0 plus)
echo "    100 + then the open list's pick: Linux '$lin_pick', Windows '$win_pick'"
[[ $lin_pick != 100 && $lin_pick == "$win_pick" ]] ||
    fail "the pick through the open list after 100 + shows '$win_pick', the Linux program '$lin_pick'"
lin_shield=$(pick_by_keys "$lin" alt+s alt+h)
win_shield=$(pick_by_keys "$win" alt+s alt+h)
echo "    Alt+S, Alt+H and a pick: Linux '$lin_shield', Windows '$win_shield'"
[[ $lin_shield != "$lin_pick" && $lin_shield == "$win_shield" ]] ||
    fail "Alt+S, Alt+H and a pick show '$win_shield', the Linux program '$lin_shield'"
kill "$lin_pid" 2>/dev/null || true

# The window manager moves the window from where the pointer is when the move starts
# (Wine hands it the move the program asks Windows for), so the pointer waits for it.
drag() {
    local x=$1 y=$2 dx=$3 dy=$4 i
    xdotool mousemove "$x" "$y" mousedown 1
    sleep 0.5
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x + dx * i / 10)) $((y + dy * i / 10))
        sleep 0.03
    done
    xdotool mouseup 1
}

step "a drag by the title bar"
read -r x0 y0 _ _ < <(geometry "$win")
drag $((x0 + 40)) $((y0 + 7)) 100 60
poll 10 eval '[[ "$(geometry "$win")" == "$((x0 + 100)) $((y0 + 60)) 104 171" ]]' ||
    fail "after a drag by (100, 60) the window is at '$(geometry "$win")', from $x0,$y0"

step "a save refused while another program holds options.txt open"
before=$(sha256sum "$folder/options.txt")
mkfifo "$tmp/hold"
(cd "$folder" && exec "$wine" "$tmp/holdopen.exe" options.txt <"$tmp/hold" >"$tmp/held" 2>&1) &
holder_pid=$!
pids+=("$holder_pid")
exec 7>"$tmp/hold"
poll 30 grep -q held "$tmp/held" || fail "the holder did not open options.txt: $(cat "$tmp/held")"
# F1 opens the options, Enter presses OK, whose save the held file refuses.
keys "$win" F1
dialog_open() { [[ -n "$(xdotool search --onlyvisible --name '^Options$' 2>/dev/null)" ]]; }
poll 15 dialog_open || fail "F1 opened no options dialog"
sleep 0.3
xdotool key Return
box_text() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^quillon.exe$' 2>/dev/null); do
        [[ $w == "$win" ]] && continue
        read -r _ _ gw _ < <(geometry "$w")
        ((gw > 150)) || continue
        printf 'none' | xclip -selection clipboard
        xdotool windowactivate --sync "$w" key ctrl+c 2>/dev/null || continue
        sleep 0.2
        timeout 5 xclip -o -selection clipboard 2>/dev/null || true
    done
}
poll 15 eval '[[ "$(box_text)" == *"Cannot create file .\\options.txt: "*"."* ]]' ||
    fail "no box saying 'Cannot create file .\\options.txt: <reason>.': '$(box_text)'"
grab_box=$(xdotool getactivewindow)
import -window "$grab_box" "$shots/wine-save-refused.png" 2>/dev/null || true
[[ "$(sha256sum "$folder/options.txt")" == "$before" ]] || fail "the refused save changed options.txt"
[[ -z "$(find "$folder" -name '*.tmp')" ]] || fail "the refused save left a temporary file"
exec 7>&-
wait "$holder_pid" || fail "the holder did not end cleanly"
xdotool key Return # the box
sleep 0.3
xdotool key alt+c # the dialog's Cancel: no button of it answers Escape
poll 10 eval '! dialog_open' || fail "Alt+C left the options open"

step "a kept place, met again at the next start"
sed -i -E 's/^KeepPlace=[^\r]*\r?$//' "$folder/options.txt"
printf 'KeepPlace=1\r\n' >>"$folder/options.txt"
kill "$win_pid" 2>/dev/null || true
poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the Windows program did not end"
start_windows
find_window quillon.exe win
read -r x0 y0 _ _ < <(geometry "$win")
drag $((x0 + 40)) $((y0 + 7)) 70 63
# Written the Windows way, with CR LF line ends.
kept_at() { grep -q $'^WindowLeft='"$1"$'\r$' "$folder/options.txt" &&
    grep -q $'^WindowTop='"$2"$'\r$' "$folder/options.txt"; }
poll 10 kept_at $((x0 + 70)) $((y0 + 63)) ||
    fail "the drag's end was not kept: $(tr '\r' '~' <"$folder/options.txt")"
kill "$win_pid" 2>/dev/null || true
poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the Windows program did not end"
start_windows
find_window quillon.exe win
poll 10 eval '[[ "$(geometry "$win")" == "$((x0 + 70)) $((y0 + 63)) 104 171" ]]' ||
    fail "the next start opened at '$(geometry "$win")', not the kept $((x0 + 70)),$((y0 + 63))"

step "paste, and the price tape docked at the right, from the display's menu"
read -r x0 y0 _ _ < <(geometry "$win")
click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# menu ENTRY_KEYS...: a right click on the display, then keys to its entries.
menu() {
    xdotool windowactivate --sync "$win"
    xdotool mousemove --sync --window "$win" 40 25 click 3
    sleep 0.7
    xdotool key --delay 50 "$@"
}
printf '1 234' | xclip -selection clipboard
menu Down Down Return # Copy, Paste
sleep 0.3
pasted=$(copied "$win")
[[ $pasted == 1234 ]] || fail "pasting '1 234' shows '$pasted', not 1234"
menu Up Up Up Return # Price tape: the last entry but two
tape_docked() {
    local t
    for t in $(xdotool search --onlyvisible --name '^Price tape$' 2>/dev/null); do
        [[ "$(geometry "$t")" == "$((x0 + 104)) $y0 180 171" ]] && return 0
    done
    return 1
}
poll 10 tape_docked || fail "no price tape docked at $((x0 + 104)),$y0: $(for t in $(xdotool search --onlyvisible --name '^Price tape$'); do geometry "$t"; done)"

step "fold and unfold, minimise and restore, close"
click_at 48 93 # btnHideShow
poll 10 eval '[[ "$(geometry "$win")" == "$x0 $y0 104 106" ]]' ||
    fail "folded, the window is '$(geometry "$win")', not $x0 $y0 104 106"
click_at 48 93
poll 10 eval '[[ "$(geometry "$win")" == "$x0 $y0 104 171" ]]' ||
    fail "unfolded, the window is '$(geometry "$win")'"
click_at 84 9 # btnMinimize
iconic() { xprop -id "$win" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
poll 10 iconic || fail "the minimise key left the window $(xprop -id "$win" WM_STATE)"
xdotool windowactivate "$win" 2>/dev/null || xdotool windowmap "$win"
poll 10 eval '! iconic && [[ "$(geometry "$win")" == "$x0 $y0 104 171" ]]' ||
    fail "restored, the window is '$(geometry "$win")', $(xprop -id "$win" WM_STATE)"
state=$(xprop -id "$win" _NET_WM_STATE 2>/dev/null || true)
[[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "restored, the window is no longer above others: $state"
click_at 95 9 # btnClose
poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the close key did not end the program"
status=0
wait "$win_pid" || status=$?
((status == 0)) || fail "the program ended with status $status after its close key"

step "a start with Hints=off: one box, then the list, the keys and stay-on-top"
sed -i -E 's/^(Hints|KeepTape|HotKey)=[^\r]*\r?$//' "$folder/options.txt"
printf 'Hints=off\r\n' >>"$folder/options.txt"
start_windows
poll 30 eval '[[ "$(box_text)" == *"'"'off'"' is not a valid integer value."* ]]' ||
    fail "Hints=off gave no box saying why: '$(box_text)'"
! window_of quillon.exe >/dev/null || fail "Hints=off showed the main window before its box"
xdotool key Return
find_window quillon.exe win
sleep 1
[[ -z "$(box_text)" ]] || fail "Hints=off was reported more than once: '$(box_text)'"
state=$(xprop -id "$win" _NET_WM_STATE 2>/dev/null || true)
[[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "after the Hints=off box the window is not above others: $state"
after=$(pick_by_keys "$win" alt+a alt+m)
[[ $after == "$win_pick" ]] || fail "after the Hints=off box the same pick shows '$after', not '$win_pick'"

step "Keep the tape, and Ctrl+Alt+Q set in the show/hide key's dialog by keys"
menu Up Return # Keep the tape: the last entry
poll 10 grep -q $'^KeepTape=1\r$' "$folder/options.txt" || fail "Keep the tape did not store KeepTape=1"
keys "$win" BackSpace 2 plus 3 Return
kept_sum() { grep -q $'\t= 5$' "$folder/tape.txt" 2>/dev/null; }
poll 10 kept_sum || fail "tape.txt does not hold the sum: $(cat "$folder/tape.txt" 2>&1)"
menu Up Up Up Up Return # Show/hide key…
hotkey_dialog() { xdotool search --onlyvisible --name '^Show/hide key$' 2>/dev/null | head -n1; }
poll 10 eval '[[ -n "$(hotkey_dialog)" ]]' || fail "\"Show/hide key…\" opened no dialog"
sleep 0.5
xdotool key ctrl+alt+q
sleep 0.3
xdotool key Return
poll 10 grep -q $'^HotKey=Ctrl+Alt+Q\r$' "$folder/options.txt" ||
    fail "the dialog did not store HotKey=Ctrl+Alt+Q: $(tr '\r' '~' <"$folder/options.txt")"
click_at 95 9 # btnClose
poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the close key did not end the program"

step "the kept tape after a restart: its lines, then the start's rule"
# Not on top, so that the game can cover it.
sed -i -E -e 's/^Hints=off\r?$//' -e 's/^Ontop=[^\r]*/Ontop=0/' "$folder/options.txt"
start_windows
find_window quillon.exe win
rule_after_sum() {
    awk -F'\t' '$2 == "= 5" {sum = NR} sum && NR > sum && $2 ~ /^\xe2\x80\x94\xe2\x80\x94 [0-9-]+ [0-9:]+ \xe2\x80\x94\xe2\x80\x94$/ {found = 1} END {exit !found}' \
        "$folder/tape.txt"
}
poll 10 rule_after_sum || fail "tape.txt holds no start's rule after the kept sum: $(cat "$folder/tape.txt")"
# The C before the sum drew its rule first.
[[ "$(cut -f2 "$folder/tape.txt" | sed -n 2,4p)" == $'2\n+ 3\n= 5' ]] ||
    fail "tape.txt does not start with the kept lines: $(cat "$folder/tape.txt")"

step "the show/hide key while another program holds the keyboard"
active_is() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
# Wine 8 sees its hot keys only in the input that reaches its own windows (with xev
# holding the keyboard the key never comes): the game is a Windows program, Wine's
# Notepad, over the whole screen.
(cd "$tmp" && exec "$wine" notepad.exe) >"$tmp/game.log" 2>&1 &
pids+=($!)
game=""
poll 30 eval 'game=$(xdotool search --onlyvisible --name "Notepad\$" 2>/dev/null | head -n1); [[ -n $game ]]' ||
    fail "the stand-in game showed no window"
xdotool windowsize "$game" 1024 768 windowmove "$game" 0 0
timeout 10 xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true
poll 10 active_is "$game" || fail "the game did not take the keyboard"
poll 10 stacked_over "$game" "$win" || fail "the game is not over Quillon"
xdotool key --clearmodifiers ctrl+alt+q
# Wine 8 asks the window manager for no activation: the window comes up raised, and the
# player's click gives it the keyboard.
poll 10 eval 'viewable "$win" && stacked_over "$win" "$game"' ||
    fail "the key did not bring Quillon up over the game (active: $(xdotool getactivewindow))"
xdotool windowactivate --sync "$win"
poll 10 active_is "$win" || fail "Quillon did not take the keyboard"
xdotool key --clearmodifiers ctrl+alt+q
poll 10 iconic || fail "the key did not put the active Quillon away: $(xprop -id "$win" WM_STATE)"
xdotool key --clearmodifiers ctrl+alt+q
poll 10 eval 'viewable "$win" && stacked_over "$win" "$game"' || fail "the key did not bring a minimised Quillon back"
click_at 95 9 # btnClose
poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the close key did not end the program"

# hotkey_keypad_and_refusals: in the key dialog, a key of Quillon's own (Ctrl+C, F1) is
# refused and OK keeps the stored key; Ctrl with the keypad's * is stored as the
# keypad's, and over the game that key, not the main row's Ctrl+8, brings Quillon up.
hotkey_keypad_and_refusals() {
    step "the show/hide key: Quillon's own keys refused, the keypad's * held as the keypad's"
    start_windows
    find_window quillon.exe win
    local key
    for key in ctrl+c F1; do
        menu Up Up Up Up Return # Show/hide key…
        poll 10 eval '[[ -n "$(hotkey_dialog)" ]]' || fail "\"Show/hide key…\" opened no dialog"
        sleep 0.5
        xdotool key "$key"
        sleep 0.3
        xdotool key Return
        poll 10 eval '[[ -z "$(hotkey_dialog)" ]]' || fail "Enter after $key left the key dialog open"
        grep -q $'^HotKey=Ctrl+Alt+Q\r$' "$folder/options.txt" ||
            fail "$key was taken as the key: $(tr '\r' '~' <"$folder/options.txt")"
    done
    menu Up Up Up Up Return
    poll 10 eval '[[ -n "$(hotkey_dialog)" ]]' || fail "\"Show/hide key…\" opened no dialog"
    sleep 0.5
    xdotool key ctrl+KP_Multiply
    sleep 0.3
    xdotool key Return
    poll 10 grep -q $'^HotKey=Ctrl+Num+\\*\r$' "$folder/options.txt" ||
        fail "Ctrl+keypad * was not stored as Ctrl+Num+*: $(tr '\r' '~' <"$folder/options.txt")"
    timeout 10 xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true
    poll 10 active_is "$game" || fail "the game did not take the keyboard"
    poll 10 stacked_over "$game" "$win" || fail "the game is not over Quillon"
    xdotool key --clearmodifiers ctrl+8
    sleep 1
    ! stacked_over "$win" "$game" || fail "the main row's Ctrl+8 brought Quillon up"
    xdotool key --clearmodifiers ctrl+KP_Multiply
    poll 20 eval 'viewable "$win" && stacked_over "$win" "$game"' ||
        fail "Ctrl+keypad * did not bring Quillon up over the game (active: $(xdotool getactivewindow 2>/dev/null), options: $(tr '\r' '~' <"$folder/options.txt"))"
    click_at 95 9 # btnClose
    poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the close key did not end the program"
}
hotkey_keypad_and_refusals

step "two monitors: the kept place on the right one, and the options opened there"
xrandr --setmonitor left 512/200x768/300+0+0 screen >/dev/null || fail "xrandr cannot set the left monitor"
xrandr --setmonitor right 512/200x768/300+512+0 none >/dev/null || fail "xrandr cannot set the right monitor"
sed -i -E 's/^Window(Left|Top)=[^\r]*\r?$//' "$folder/options.txt"
printf 'WindowLeft=662\r\nWindowTop=100\r\n' >>"$folder/options.txt"
start_windows
find_window quillon.exe win
poll 10 eval '[[ "$(geometry "$win")" == "662 100 104 171" ]]' ||
    fail "the place kept on the right monitor opened at '$(geometry "$win")'"
keys "$win" F1
poll 15 dialog_open || fail "F1 opened no options dialog"
dlg=$(xdotool search --onlyvisible --name '^Options$' | head -n1)
read -r dx _ dw _ < <(geometry "$dlg")
# On the right monitor; under Wine not centred on it (openbox places it at its left edge).
((dx >= 512 && dx + dw <= 1024)) ||
    fail "the options opened at '$(geometry "$dlg")', not on the right monitor"
keys "$dlg" alt+c
poll 10 eval '! dialog_open' || fail "Alt+C left the options open"
click_at 95 9 # btnClose
poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the close key did not end the program"

# The list editor: a patch's new item added by keys, saved in the list's own bytes, the
# list shown again and the item priced from it.
list_editor() {
    step "the list editor: a new item added by keys and priced"
    local before=$tmp/weapons.before editor="" line price
    cp "$folder/weapons.txt" "$before"
    start_windows
    find_window quillon.exe win
    keys "$win" alt+w ctrl+e
    poll 15 eval 'editor=$(xdotool search --onlyvisible --name "^Edit list" 2>/dev/null | head -n1); [[ -n $editor ]]' ||
        fail "Ctrl+E opened no list editor"
    keys "$editor" ctrl+End Insert
    xdotool type --delay 30 "Patch Blade"
    xdotool key --delay 30 Tab 1 7 Return Return
    poll 10 eval '[[ -z "$(xdotool search --onlyvisible --name "^Edit list" 2>/dev/null)" ]]' ||
        fail "OK left the list editor open"
    { cat "$before"; printf 'Patch Blade=17\r\n'; } >"$tmp/weapons.expected"
    cmp -s "$folder/weapons.txt" "$tmp/weapons.expected" ||
        fail "weapons.txt ends '$(tail -c 40 "$folder/weapons.txt" | od -c | head -n 2)'"
    poll 10 grep -qF "weapons.txt: 1 item changed" "$folder/tape.txt" ||
        fail "the tape noted no change: $(tail -n 2 "$folder/tape.txt")"
    # Reversed below the heading, the new item comes first.
    keys "$win" Tab Down
    poll 10 grep -q "Patch Blade" "$folder/tape.txt" || fail "the new item was not priced"
    line=$(grep "Patch Blade" "$folder/tape.txt" | tail -n 1 | cut -f2-)
    [[ $line =~ ·\ 17\ ×\ ([0-9]+)\ =\ ([0-9]+)$ ]] || fail "the pick's tape line is '$line'"
    price=${BASH_REMATCH[2]}
    ((price == 17 * BASH_REMATCH[1])) || fail "the pick's tape line is '$line'"
    [[ "$(copied "$win")" == "$price" ]] || fail "the display does not show the price of '$line'"
    click_at 95 9 # btnClose
    poll 10 eval '! kill -0 "$win_pid" 2>/dev/null' || fail "the close key did not end the program"
}
list_editor

# two_copies_keep_each_others_saves: two copies of the program in one folder, each
# setting an ingot value of its own in the options dialog, their OKs pressed one right
# after the other, so that the second save comes while the first is still writing (the
# file is padded to some 20 MB of comment lines to make each save long). Every round
# both values are in options.txt: the save that waits for the other's lock reads what
# the other wrote.
two_copies_keep_each_others_saves() {
    local shared="$tmp/Zwei Kopien" a="" b="" dlg_a="" dlg_b="" round pid_a pid_b
    mkdir -p "$shared"
    cp -r "$folder"/. "$shared/"
    rm -f "$shared/tape.txt"
    cp "$data/options.txt" "$shared/options.txt"
    sed -i -E 's/^(Ontop|KeepPlace|KeepTape)=[^\r]*/\1=0/' "$shared/options.txt"
    awk 'BEGIN { for (i = 0; i < 600000; i++) printf "; a note of the player, line %d\r\n", i }' \
        >>"$shared/options.txt"
    main_windows() {
        local w
        for w in $(xdotool search --onlyvisible --classname '^quillon.exe$' 2>/dev/null); do
            [[ $(xdotool getwindowname "$w" 2>/dev/null) == Quillon ]] || continue
            read -r _ _ gw gh < <(geometry "$w")
            [[ "$gw x $gh" == "104 x 171" ]] && echo "$w"
        done
    }
    options_windows() { xdotool search --onlyvisible --name '^Options$' 2>/dev/null || true; }
    # open_options WINDOW OTHER: a click on the window's options icon, again if need be;
    # prints the options dialog that is not OTHER once it shows. A click, not F1: a key
    # could meet the keyboard on its way back from the other copy's dialog.
    open_options() {
        # shellcheck disable=SC2034 # read by the polled condition
        local dlg="" other=${2:-none} _
        for _ in 1 2 3; do
            xdotool mousemove --window "$1" 7 7 click 1
            if poll 10 eval 'dlg=$(options_windows | grep -vx "$other" | head -n1); [[ -n $dlg ]]'; then
                echo "$dlg"
                return 0
            fi
        done
    }
    (cd "$shared" && exec "$wine" quillon.exe) >"$tmp/copy-a.log" 2>&1 &
    pid_a=$!
    pids+=("$pid_a")
    poll 60 eval 'a=$(main_windows | head -n1); [[ -n $a ]]' || fail "the first copy showed no window"
    (cd "$shared" && exec "$wine" quillon.exe) >"$tmp/copy-b.log" 2>&1 &
    pid_b=$!
    pids+=("$pid_b")
    poll 60 eval 'b=$(main_windows | grep -vx "$a" | head -n1); [[ -n $b ]]' ||
        fail "the second copy showed no window"
    # Side by side, each where a click would find it.
    xdotool windowmove "$a" 200 100 windowmove "$b" 600 100
    poll 10 eval '[[ "$(geometry "$a")" == "200 100 104 171" && "$(geometry "$b")" == "600 100 104 171" ]]' ||
        fail "the two copies did not move apart"
    for round in 1 2 3; do
        dlg_a=$(open_options "$a" "")
        [[ -n $dlg_a ]] || fail "round $round: the first copy's options icon opened no dialog"
        dlg_b=$(open_options "$b" "$dlg_a")
        [[ -n $dlg_b ]] || fail "round $round: the second copy's options icon opened no dialog"
        # Apart, so that a click finds each; on the Ingots page, two on from Help, where
        # they first open; later they open as they closed.
        xdotool windowmove "$dlg_a" 20 300 windowmove "$dlg_b" 520 300
        poll 10 eval '[[ "$(geometry "$dlg_a")" == "20 300 "* && "$(geometry "$dlg_b")" == "520 300 "* ]]' ||
            fail "round $round: the dialogs did not move apart"
        if ((round == 1)); then
            keys "$dlg_a" ctrl+Tab ctrl+Tab
            keys "$dlg_b" ctrl+Tab ctrl+Tab
        fi
        # The first copy's high-quality armour field, the second's medium one.
        xdotool mousemove --window "$dlg_a" 115 103 click 1 key ctrl+a type "$round"
        xdotool mousemove --window "$dlg_b" 200 103 click 1 key ctrl+a type "5$round"
        # Both OKs by clicks, one right after the other: a key could find the keyboard
        # handed back to a main window as its dialog closes.
        xdotool mousemove --window "$dlg_a" 151 340 click 1 mousemove --window "$dlg_b" 151 340 click 1
        poll 30 eval '[[ -z $(options_windows) ]]' || fail "round $round: an options dialog stayed open"
        both_kept() {
            grep -q $'^ARHQ='"$round"$'\r$' "$shared/options.txt" &&
                grep -q $'^ARMQ=5'"$round"$'\r$' "$shared/options.txt"
        }
        poll 10 both_kept ||
            fail "round $round: not both ARHQ=$round and ARMQ=5$round kept: $(grep -a '^AR' "$shared/options.txt" | tr '\r' '~')"
    done
    kill "$pid_a" "$pid_b" 2>/dev/null || true
}

step "two copies in one folder, their OKs one right after the other"
two_copies_keep_each_others_saves

step "all passed"
