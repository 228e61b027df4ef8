#!/usr/bin/env bash
# End-to-end checks of the real program on a private X server with a real window
# manager, driven only by synthetic pointer and keyboard input (XTEST): the display's menu,
# the clipboard, the price tape and the kept tape.
# Usage: run_tape.sh QUILLON_BINARY DATA_DIR SCREENSHOT_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail
# shellcheck source=x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11.sh" "$@"

# --- the display's menu, the clipboard and the price tape --------------------------
step "price tape: the display's menu"
prepare tape options.txt readme.txt shields.txt weapons.txt
printf 'Armour\r\nhelm=3\r\nmail=7\r\n' >"$dir/armour.txt"
set_option ReverseList 0
set_option ARHQ 11
before=$(contents)
launch_focused
for price in 33 110; do reference "$price"; done
home=$(geometry "$wid")
read -r x y _ _ <<<"$home"

right_click_display
read -r mx my _ _ < <(geometry "$menu")
((mx == x + 40 && my == y + 25)) || fail "the menu opened at $mx,$my, not at the pointer $((x + 40)),$((y + 25))"
xdotool key Escape
poll 10 eval '! menu_window >/dev/null' || fail "Escape left the menu open"
# "Price tape" is the last entry but two: Up from the top wraps round to the last.
right_click_display
xdotool key Up Up Up Return
poll 10 tape_shown || fail "\"Price tape\" showed no tape"
expect_tape "$((x + 104)) $y 180 171" "docking"
poll 10 tape_above || fail "the main window is on top but the tape is not"

step "price tape: two items added up"
# The references typed above are on the tape already (a number, C's rule): cleared.
poll 10 eval '! bands_are 0' || fail "the tape shows none of the steps made before it was shown"
xdotool mousemove --window "$tape_wid" 76 159 click 1 # btnTapeClear
poll 10 bands_are 0 || fail "Clear left $(tape_bands) lines on the tape"
focus_on "$wid"
click 22 156 # btnHQ
pick 1 3     # helm, 3 x 11
expect_display "$tmp/price-33.rgb" "helm (3) at ARHQ=11 does not show 33"
click_key 56 71 # +
pick 2 3        # mail, 7 x 11
click_key 75 55 # =
expect_display "$tmp/price-110.rgb" "33 + 77 does not show 110"
lines="helm $dot HQ $dot 3 $times 11 = 33
33
mail $dot HQ $dot 7 $times 11 = 77
+ 77
= 110"

poll 10 bands_are 5 || fail "the tape shows $(tape_bands) lines, not 5"
pointer_to_desktop
screenshot "$x" "$y" 284 171 "$shots/e2e-tape.png"

step "price tape: Ctrl+C and Copy all, read from outside"
focus_on "$wid"
xdotool key ctrl+c
poll 10 clip_is 110 || fail "Ctrl+C put '$(timeout 5 xclip -o -selection clipboard)' on the clipboard, not 110"
xdotool mousemove --window "$tape_wid" 29 159 click 1 # btnTapeCopy
poll 10 clip_is "$lines" ||
    fail "Copy all gave '$(timeout 5 xclip -o -selection clipboard)', not the five lines"

step "price tape: paste"
printf '1 234' | xclip -selection clipboard
focus_on "$wid"
right_click_display
# Copy, Paste: the second entry.
xdotool key Down Down Return
xdotool key ctrl+c
poll 10 clip_is 1234 || fail "pasting '1 234' does not show 1234"

step "price tape: follows a drag and a fold"
drag 1 60 -50
x1=$((x + 60))
y1=$((y - 50))
expect_geometry "$x1 $y1 104 171" "left drag"
expect_tape "$((x1 + 104)) $y1 180 171" "after a drag"
click 48 93 # btnHideShow
expect_geometry "$x1 $y1 104 106" "folding"
expect_tape "$((x1 + 104)) $y1 180 106" "after folding"
click 48 93
expect_tape "$((x1 + 104)) $y1 180 171" "after unfolding"

step "price tape: minimise and restore"
tape_unmapped() { xwininfo -id "$tape_wid" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
click 84 9 # btnMinimize
poll 10 iconic || fail "the minimise button did not iconify the window"
poll 10 tape_unmapped || fail "the tape stayed on screen while the main window is minimised"
for _ in 1 2; do
    timeout 10 xdotool windowactivate "$wid" >/dev/null 2>&1 || true
    poll 5 restored && break
done
restored || fail "the window did not come back from the taskbar"
poll 10 tape_shown || fail "the tape did not come back with the main window"
expect_tape "$((x1 + 104)) $y1 180 171" "after the restore"

step "price tape: the close box"
xdotool mousemove --window "$tape_wid" 171 9 click 1 # btnTapeClose
poll 10 eval '! tape_shown' || fail "the close box left the tape on screen"
tape_wid=""
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
diff <(echo "$before") <(contents) || fail "the program wrote to its working folder"

# --- keep the tape --------------------------------------------------------------
step "keep the tape: the display's menu, then a session of steps"
prepare keeptape
launch_focused
right_click_display
# "Keep the tape" is the last entry: Up from the top wraps round to it.
xdotool key Up Return
poll 10 holds KeepTape=1 || fail "\"Keep the tape\" did not write KeepTape=1: '$(last_options)'"
xdotool type '12+30'
xdotool key Return
# tape_text: the kept lines without their time stamps, one a line.
tape_text() { cut -f2- "$dir/tape.txt" 2>/dev/null | paste -sd '|'; }
poll 10 eval '[[ "$(tape_text)" == "12|+ 30|= 42" ]]' ||
    fail "tape.txt holds '$(tape_text)', not the three steps"
stamped() { ! grep -vqE $'^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\t' "$dir/tape.txt"; }
stamped || fail "a line of tape.txt has no time stamp: $(head -n 3 "$dir/tape.txt")"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "keep the tape: the next start shows the kept lines and the start's rule"
launch_focused
poll 10 eval '[[ "$(tape_text)" == "12|+ 30|= 42|"*" "*" "* ]]' ||
    fail "the start added no rule to tape.txt: '$(tape_text)'"
right_click_display
xdotool key Up Up Up Return # "Price tape"
poll 10 tape_shown || fail "\"Price tape\" showed no tape"
xdotool mousemove --window "$tape_wid" 29 159 click 1 # btnTapeCopy
rule=$(tail -n 1 "$dir/tape.txt" | cut -f2-)
dashes=$'\xe2\x80\x94\xe2\x80\x94' # two em dashes in UTF-8
[[ $rule == "$dashes "????-??-??" "??:??" $dashes" ]] ||
    fail "the start's rule is '$rule'"
poll 10 clip_is "$(printf '12\n+ 30\n= 42\n%s' "$rule")" ||
    fail "after the restart the tape holds '$(timeout 5 xclip -o -selection clipboard)'"
read -r x y _ _ < <(geometry "$wid")
screenshot "$x" "$y" 284 171 "$shots/e2e-keep-tape.png"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
tape_wid=""

step "all passed"
