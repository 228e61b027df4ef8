#!/usr/bin/env bash
# End-to-end checks of the real program on a private X server with a real window
# manager, driven only by synthetic pointer and keyboard input (XTEST): the main window, the
# calculator by clicks and keys, item prices picked with the pointer and the keyboard,
# the item list, and decimals under a comma locale.
# Usage: run_calculator.sh QUILLON_BINARY DATA_DIR SCREENSHOT_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail
# shellcheck source=x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11.sh" "$@"

# --- the main window as shipped: on top, frameless, centred, title-bar drag, keypad,
#        fold, close ------------------------------------------------------------------
step "main window"
prepare main
before=$(contents)
launch
find_main
cx=$(((screen_w - 104) / 2))
cy=$(((screen_h - 171) / 2))
expect_geometry "$cx $cy 104 171" "first showing not centred"

poll 10 frame_extents || fail "the window manager did not manage the window"
extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS)
[[ $extents == *"= 0, 0, 0, 0" ]] || fail "the window is decorated: $extents"
frame=$(xwininfo -id "$wid" -tree | awk '/Parent window id:/{print $4}')
[[ "$(geometry "$frame")" == "$cx $cy 104 171" ]] ||
    fail "the window manager's frame is '$(geometry "$frame")', not the window's own size"

state=$(xprop -id "$wid" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "Ontop=1 but not above others: $state"

step "calculator"
pointer_to_desktop
poll 10 settled "$tmp/zero.rgb" || fail "the display never settled"
read -r x y _ _ < <(geometry "$wid")
screenshot "$x" "$y" 104 171 "$shots/e2e-main.png"

# Reference grabs, one key at a time by mouse: "1", then "15".
click_key 5 55 # 1
wait_change "$tmp/zero.rgb" "$tmp/one.rgb" "after clicking 1"
click_key 22 39 # 5
wait_change "$tmp/one.rgb" "$tmp/fifteen.rgb" "after clicking 5"

click_key 75 23 # C
expect_display "$tmp/zero.rgb" "C did not bring back 0"

# The same number reached by keys and the equals key.
click 50 25 # the display takes the keyboard focus
focus_on "$wid"
xdotool type --delay 20 "12+3"
xdotool key Return
expect_display "$tmp/fifteen.rgb" "typing 12+3 and Return does not show what 1,5 showed"

# And the other way round: a product by mouse, its reference typed.
xdotool key BackSpace # the C key on the keyboard
expect_display "$tmp/zero.rgb" "Backspace did not bring back 0"
xdotool type "4"
wait_change "$tmp/zero.rgb" "$tmp/four.rgb" "after typing 4"
xdotool type "2"
wait_change "$tmp/four.rgb" "$tmp/fortytwo.rgb" "after typing 2"
click_key 75 23 # C
expect_display "$tmp/zero.rgb" "C did not bring back 0"
click_key 5 23   # 7
click_key 56 39  # *
click_key 39 39  # 6
click_key 75 55  # =
expect_display "$tmp/fortytwo.rgb" "clicking 7 * 6 = does not show what typing 42 showed"
same "$tmp/fortytwo.rgb" "$tmp/fifteen.rgb" && fail "42 and 15 look alike: the display grab is blind"

step "title-bar drag"
read -r x0 y0 _ _ < <(geometry "$wid")
drag 1 60 -50
x1=$((x0 + 60))
y1=$((y0 - 50))
expect_geometry "$x1 $y1 104 171" "left drag"
drag 3 40 30
is_at "$x1 $y1 104 171" || fail "a right-button drag moved the window to $(geometry "$wid")"
drag 2 -40 30
is_at "$x1 $y1 104 171" || fail "a middle-button drag moved the window to $(geometry "$wid")"
# A late move by either would also show here: the window must end exactly one left drag
# further on.
drag 1 -30 40
expect_geometry "$((x1 - 30)) $((y1 + 40)) 104 171" "left drag after right and middle drags"
check_fold

step "close button"
click 95 9 # btnClose: Panel2 (2,2) + Panel3 (72,0) + (16,2), 10 x 10
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
cmp "$data/options.txt" "$dir/options.txt" || fail "options.txt changed"
diff <(echo "$before") <(contents) || fail "the program wrote to its working folder"

# --- Ontop=0 -----------------------------------------------------------------------
step "not on top"
prepare normal
set_option Ontop 0
launch
find_main
poll 10 frame_extents || fail "the window manager did not manage the window"
state=$(xprop -id "$wid" _NET_WM_STATE)
[[ $state != *_NET_WM_STATE_ABOVE* ]] || fail "Ontop=0 but above others: $state"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- minimise and restore ----------------------------------------------------------

step "minimise and restore"
prepare minimise
launch
find_main
poll 10 frame_extents || fail "the window manager did not manage the window"
read -r x y _ _ < <(geometry "$wid")
click 48 93 # btnHideShow: fold first
expect_geometry "$x $y 104 106" "folding"
above || fail "Ontop=1 but not above others"
minimise_restore
expect_geometry "$x $y 104 106" "restoring"
poll 10 above || fail "restoring dropped stay-on-top"
click 48 93
expect_geometry "$x $y 104 171" "unfolding after the restore"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- item prices ------------------------------------------------------------------
# Short lists and plain ingot values, so that each price is known; each is typed into the
# display first and grabbed as its reference.

step "item prices"
prepare prices options.txt readme.txt
printf 'Armour\r\nhelm=3\r\nmail=7\r\n' >"$dir/armour.txt"
printf 'Shields\r\nbuckler=5\r\ntarge=9\r\n' >"$dir/shields.txt"
set_option ReverseList 0
set_option ARHQ 11
set_option ARLQ 6
set_option SHLQ 9
launch_focused
for price in 33 42 18 45 81; do reference "$price"; done

click 22 156 # btnHQ
pick 1 3
expect_display "$tmp/price-33.rgb" "helm (3) at ARHQ=11 does not show 33"
# Pricing hands the focus back to the display; Tab gives it to cbItems alone.
click 82 156 # btnLQ
focus_on "$wid"
xdotool key Tab Down
expect_display "$tmp/price-42.rgb" "Down to mail (7) at ARLQ=6 does not show 42"
# helm again, now at low quality
xdotool key Tab Up
expect_display "$tmp/price-18.rgb" "Up to helm (3) at ARLQ=6 does not show 18"

# The same row of the shields list is another item.
click 52 117 # btnShield
pick 1 3
expect_display "$tmp/price-45.rgb" "buckler (5) at SHLQ=9 does not show 45"

# Minimised and back, the box still shows buckler, and the row below it is targe.
pointer_to_desktop
poll 10 items_settled "$tmp/items.rgb" || fail "cbItems never settled"
read -r x y _ _ < <(geometry "$wid")
minimise_restore
expect_geometry "$x $y 104 171" "restoring"
poll 10 items_show "$tmp/items.rgb" || fail "cbItems shows another entry after the restore"
pick 2 3
expect_display "$tmp/price-81.rgb" "targe (9) at SHLQ=9 does not show 81 after the restore"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- keys in the open list ---------------------------------------------------------
step "item list: a pick by keys through the open list is no equals"
prepare_helm_mail openlist
set_option ARMQ 10
launch_focused
for price in 100 30 70 170; do reference "$price"; done
# open_by_keys: Tab to cbItems, and Alt+Down opens its list.
open_by_keys() {
    focus_on "$wid"
    xdotool key Tab alt+Down
    poll 10 eval 'item_list >/dev/null' || fail "Alt+Down on cbItems opened no list"
}
list_closed() { poll 10 eval '! item_list >/dev/null' || fail "$1 left the open list open"; }
xdotool type "100+"
expect_display "$tmp/price-100.rgb" "typing 100+ does not show 100"
open_by_keys
xdotool key Down Return
list_closed "Enter"
expect_display "$tmp/price-30.rgb" "Down and Enter in the open list after 100+ do not show helm's 30"
sleep 0.5
shows "$tmp/price-30.rgb" || fail "Enter in the open list also pressed equals"
# Corrected by the same keys, the keypad's Enter this time, then equals.
open_by_keys
xdotool key Down KP_Enter
list_closed "the keypad's Enter"
expect_display "$tmp/price-70.rgb" "correcting the pick to mail does not show 70"
focus_on "$wid"
xdotool key Return
expect_display "$tmp/price-170.rgb" "Enter after the corrected pick does not show 100 + 70"
# Escape closes the list and leaves the display alone.
open_by_keys
xdotool key Escape
list_closed "Escape"
sleep 0.5
shows "$tmp/price-170.rgb" || fail "Escape in the open list changed the display"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- the item list: the wheel and the open list -----------------------------------
step "item list: the wheel"
prepare itemlist options.txt readme.txt
# The longest item the supplied lists hold, and the same line with two middle letters
# swapped: as wide, and alike at both ends, so only a whole line tells them apart.
longest=$(for f in armour shields weapons; do tail -n +2 "$data/$f.txt"; done |
    tr -d '\r' | awk '{ if (length($0) > length(l)) l = $0 } END { print l }')
m=$((${#longest} / 2))
swapped=${longest:0:m-1}${longest:m:1}${longest:m-1:1}${longest:m+1}
[[ $swapped != "$longest" ]] || fail "no two different middle letters in '$longest'"
printf 'Armour\r\nfiller=1\r\n%s\r\n%s\r\n' "$longest" "$swapped" >"$dir/armour.txt"
set_option ReverseList 0
launch_focused
reference 12
xdotool type "12+"
expect_display "$tmp/price-12.rgb" "typing 12+ does not show 12"
# The pointer rests on the closed cbItems while the display has the focus.
xdotool mousemove --window "$wid" 52 137 click 5 click 5 click 4 click 5
sleep 1
shows "$tmp/price-12.rgb" || fail "the wheel over the closed item list replaced the number"
# Nor with the focus on the list: the line shown and the display never disagree.
xdotool key Tab
xdotool mousemove --window "$wid" 52 137
poll 10 items_settled "$tmp/wheel-items.rgb" || fail "cbItems never settled"
xdotool click 5 click 5 click 4 click 5
sleep 1
shows "$tmp/price-12.rgb" || fail "the wheel over the focused item list replaced the number"
items_show "$tmp/wheel-items.rgb" || fail "the wheel over the focused item list chose another line"
# The list had the focus: a key chooses there, and the choice prices.
xdotool key Down
wait_change "$tmp/price-12.rgb" "$tmp/wheel-price.rgb" "Down on the focused list"

step "item list: the open list shows whole lines"
click 22 117 # btnArmour: the list loads afresh, the heading highlighted
click 52 137
list=""
poll 10 eval 'list=$(item_list)' || fail "clicking cbItems opened no list"
read -r lx ly lw lh < <(geometry "$list")
((lw > 90)) || fail "the open list is $lw wide, no wider than the box"
((lx >= 0 && lx + lw <= screen_w && ly >= 0 && ly + lh <= screen_h)) ||
    fail "the open list at $lx,$ly, $lw x $lh, leaves the screen"
screenshot "$lx" "$ly" "$lw" "$lh" "$shots/e2e-item-list.png"
shot="$shots/e2e-item-list.png[0]"
# Four rows of equal height; the last two hold the long lines. Their text is found as the
# runs of pixel rows with dark pixels in the lower half.
read -r -a bands < <(convert "$shot" \
    -crop "$((lw - 4))x$((lh / 2 - 2))+2+$((lh / 2))" +repage -colorspace gray \
    -threshold 50% -negate -scale "1x$((lh / 2 - 2))!" -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 { ink = $3 > 0 }
        ink && !run { start = $2 } !ink && run { printf "%d %d ", start, $2 - start } { run = ink }
        END { if (run) printf "%d %d", start, NR - 1 - start; print "" }')
((${#bands[@]} == 4)) || fail "expected two lines of text in the open list's last rows: ${bands[*]}"
band() { # band INDEX FILE: one text line of the list, its full width, as raw pixels
    convert "$shot" \
        -crop "$((lw - 4))x${bands[$1 * 2 + 1]}+2+$((lh / 2 + bands[$1 * 2]))" +repage "rgb:$2"
}
band 0 "$tmp/line-a.rgb"
band 1 "$tmp/line-b.rgb"
same "$tmp/line-a.rgb" "$tmp/line-b.rgb" &&
    fail "'$longest' and '$swapped' look alike in the open list: lines are shortened"
# The whole line fits, with room to its right and without a wide empty margin.
ink=$(convert "$shot" \
    -crop "$((lw - 4))x${bands[1]}+2+$((lh / 2 + bands[0]))" +repage -colorspace gray \
    -threshold 50% -trim -format '%[fx:page.x + w]' info:)
((ink < lw - 4)) || fail "'$longest' runs into the open list's right edge ($ink of $lw)"
((lw - ink < 40)) || fail "the open list is $lw wide for a line $ink wide"
xdotool key Escape
poll 10 eval '! item_list >/dev/null' || fail "Escape left the list open"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- a German user: the comma as decimal separator, a German keyboard --------------
step "comma locale: the decimal key, typed and keypad decimals, paste and copy"
prepare german options.txt readme.txt armour.txt shields.txt weapons.txt
set_option Keys 1
setxkbmap -layout de || fail "the German keyboard layout cannot be set"
launch_focused LC_ALL=de_DE.UTF-8
reference 3
# One and a half by the keypad's mouse: 1, the decimal key, 5; it shows and copies "1,5".
click_key 5 55 # 1
wait_change "$tmp/zero.rgb" "$tmp/de-1.rgb" "after clicking 1"
click_key 22 71 # the decimal key
wait_change "$tmp/de-1.rgb" "$tmp/de-1c.rgb" "after clicking the decimal key"
click_key 22 39 # 5
wait_change "$tmp/de-1c.rgb" "$tmp/de-15.rgb" "after clicking 5"
copied_15() {
    xdotool key ctrl+c
    poll 10 clip_is "1,5" ||
        fail "$1: Ctrl+C put '$(timeout 5 xclip -o -selection clipboard)' on the clipboard, not 1,5"
}
copied_15 "1, the decimal key, 5"
# The same number by every other way in; each then adds 1 to give 3.
add_one() {
    xdotool type "+1"
    xdotool key Return
    expect_display "$tmp/price-3.rgb" "$1: 1,5 + 1 does not show 3"
    xdotool key BackSpace
    expect_display "$tmp/zero.rgb" "Backspace did not bring back 0 after $1"
}
focus_on "$wid"
add_one "the clicked decimal key"
for way in "type 1,5" "type 1.5" "key 1 KP_Separator 5" "key 1 KP_Decimal 5"; do
    # shellcheck disable=SC2086 # the words are xdotool's command and its keys
    xdotool $way
    expect_display "$tmp/de-15.rgb" "xdotool $way does not show what 1, the decimal key, 5 showed"
    copied_15 "xdotool $way"
    add_one "xdotool $way"
done
for text in "1,5" "1.5"; do
    printf '%s' "$text" | xclip -selection clipboard
    right_click_display
    xdotool key Down Down Return # Copy, Paste
    expect_display "$tmp/de-15.rgb" "pasting '$text' does not show what 1, the decimal key, 5 showed"
    copied_15 "pasting $text"
    add_one "pasting $text"
done
# The German thousands separator between groups of three: "1.500" is fifteen hundred.
printf '1.500' | xclip -selection clipboard
right_click_display
xdotool key Down Down Return
xdotool key ctrl+c
poll 10 clip_is 1500 ||
    fail "pasting '1.500' under German gave '$(timeout 5 xclip -o -selection clipboard)', not 1500"
xdotool key BackSpace
expect_display "$tmp/zero.rgb" "Backspace did not bring back 0 after pasting 1.500"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "point locale, German keyboard: the keypad's comma is the decimal key, a typed comma none"
prepare pointde options.txt readme.txt armour.txt shields.txt weapons.txt
set_option Keys 1
launch_focused LC_ALL=C
reference 15
click_key 5 55 # 1
wait_change "$tmp/zero.rgb" "$tmp/pt-1.rgb" "after clicking 1"
click_key 22 71 # the decimal key
wait_change "$tmp/pt-1.rgb" "$tmp/pt-1p.rgb" "after clicking the decimal key"
click_key 22 39 # 5
wait_change "$tmp/pt-1p.rgb" "$tmp/pt-15.rgb" "after clicking 5"
focus_on "$wid"
xdotool key ctrl+c
poll 10 clip_is "1.5" || fail "Ctrl+C put '$(timeout 5 xclip -o -selection clipboard)' there, not 1.5"
xdotool key BackSpace
expect_display "$tmp/zero.rgb" "Backspace did not bring back 0"
xdotool key 1 KP_Separator 5
expect_display "$tmp/pt-15.rgb" "1, the keypad's comma, 5 does not show 1.5"
xdotool key BackSpace
expect_display "$tmp/zero.rgb" "Backspace did not bring back 0"
xdotool type "1,5"
expect_display "$tmp/price-15.rgb" "a typed comma did something under a point locale"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
setxkbmap -layout us || fail "the US keyboard layout cannot be set back"

# --- a list file that cannot be read, then a pick -----------------------------------
step "failed list load: the list shown keeps its kind"
prepare failedload options.txt readme.txt shields.txt
printf 'Armour\r\nPlate Breastplate=22\r\nHelm=3\r\n' >"$dir/armour.txt"
mkdir "$dir/weapons.txt" # a folder cannot be read as a list
set_option ReverseList 0
set_option DefaultQuality 1
set_option ARMQ 14
set_option WPMQ 10
launch_focused
reference 308
# The kind buttons: pnlSmith (3,104) + (4,5), three of 30 x 17.
grab_kinds() { import -window "$wid" -crop 90x17+7+109 +repage "rgb:$1" 2>/dev/null; }
kinds_settled() { grab_kinds "$tmp/k1.rgb" && sleep 0.1 && grab_kinds "$1" && same "$tmp/k1.rgb" "$1"; }
kinds_show() { grab_kinds "$tmp/k.rgb" && same "$tmp/k.rgb" "$1"; }
poll 10 kinds_settled "$tmp/kinds-armour.rgb" || fail "the kind buttons never settled"
click 82 117 # btnWeapon
box=""
poll 10 eval 'box=$(visible_windows "^Quillon\$" | grep -vx "$wid" | head -n1); [[ -n $box ]]' ||
    fail "the failed weapons load showed no error box"
press_return_on "$box"
poll 10 eval '[[ -z "$(visible_windows "^Quillon\$" | grep -vx "$wid")" ]]' ||
    fail "the error box stayed open"
pointer_to_desktop
poll 10 kinds_show "$tmp/kinds-armour.rgb" ||
    fail "after the failed weapons load the armour button is not the one down"
# The price tape, cleared, records the pick.
focus_on "$wid"
right_click_display
xdotool key Up Up Up Return # "Price tape"
poll 10 tape_shown || fail "\"Price tape\" showed no tape"
xdotool mousemove --window "$tape_wid" 76 159 click 1 # btnTapeClear
poll 10 bands_are 0 || fail "Clear left $(tape_bands) lines on the tape"
focus_on "$wid"
pick 1 3 # Plate Breastplate
expect_display "$tmp/price-308.rgb" "Plate Breastplate (22) after the failed load does not show 308 (ARMQ 14)"
xdotool mousemove --window "$tape_wid" 29 159 click 1 # btnTapeCopy
poll 10 clip_is "Plate Breastplate $dot MQ $dot 22 $times 14 = 308" ||
    fail "the tape recorded '$(timeout 5 xclip -o -selection clipboard)' for the pick"
tape_wid=""
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- a stored value that is no number, the kinds and qualities by keys ------------
step "start with Hints=off: one box, then the list, the keys and stay-on-top"
prepare hintsoff options.txt readme.txt
printf 'Armour\r\nhelm=3\r\nmail=7\r\n' >"$dir/armour.txt"
printf 'Shields\r\nbuckler=5\r\n' >"$dir/shields.txt"
printf 'Weapons\r\ndagger=2\r\n' >"$dir/weapons.txt"
set_option ReverseList 0
set_option Hints off
set_option ARMQ 14
set_option SHHQ 9
set_option WPLQ 6
launch
wait_box Quillon
read -r _ _ bw bh < <(geometry "$box")
[[ "$bw x $bh" != "104 x 171" ]] || fail "Hints=off showed the main window before any box"
press_return_on "$box"
find_main
poll 10 frame_extents || fail "the window manager did not manage the window"
[[ "$(visible_windows '^Quillon$' | wc -l)" == 1 ]] || fail "Hints=off was reported more than once"
poll 10 above || fail "after the Hints=off box the window is not on top"
click 50 25 # the display takes the keyboard focus
focus_on "$wid"
pointer_to_desktop
poll 10 settled "$tmp/zero.rgb" || fail "the display never settled"
for price in 42 45 12; do reference "$price"; done # the keys are live: typed references
pick 1 3 # helm, 3 x ARMQ 14: the armour list was loaded
expect_display "$tmp/price-42.rgb" "after the Hints=off box, helm at ARMQ=14 does not show 42"

step "kinds and qualities by Alt and a letter"
focus_on "$wid"
xdotool key BackSpace alt+s alt+h
pick 1 2 # buckler, 5 x SHHQ 9
expect_display "$tmp/price-45.rgb" "Alt+S, Alt+H and buckler do not show 45 (5 x SHHQ 9)"
# The keyboard alone: the weapons and low quality, then the pick through the open list.
focus_on "$wid"
xdotool key BackSpace alt+w alt+l Tab alt+Down
poll 10 eval 'item_list >/dev/null' || fail "Alt+Down opened no list"
xdotool key Down Return
expect_display "$tmp/price-12.rgb" "Alt+W, Alt+L and dagger by the keys do not show 12 (2 x WPLQ 6)"
# Alt+A from the open list closes it and loads the armour list. The pick gave the
# display the focus back: Tab first.
xdotool key Tab alt+Down
poll 10 eval 'item_list >/dev/null' || fail "Tab, Alt+Down after a pick opened no list"
xdotool key alt+a alt+m
poll 10 eval '! item_list >/dev/null' || fail "Alt+A left the open list open"
pick 1 3
expect_display "$tmp/price-42.rgb" "Alt+A, Alt+M from the open list and helm do not show 42"
focus_on "$wid"
xdotool key shift+F10
poll 10 eval 'menu=$(menu_window)' || fail "Shift+F10 opened no menu"
xdotool key Escape
poll 10 eval '! menu_window >/dev/null' || fail "Escape left the menu open"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "all passed"
