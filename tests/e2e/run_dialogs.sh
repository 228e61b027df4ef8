#!/usr/bin/env bash
# End-to-end checks of the real program on a private X server with a real window
# manager, driven only by synthetic pointer and keyboard input (XTEST): the error boxes of a
# start-up, the options dialog by pointer and by keyboard, two copies in one folder, and
# both windows at twice the size.
# Usage: run_dialogs.sh QUILLON_BINARY DATA_DIR SCREENSHOT_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail
# shellcheck source=x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11.sh" "$@"

# --- error boxes ---------------------------------------------------------------------

step "missing readme.txt"
prepare noreadme options.txt armour.txt shields.txt weapons.txt
launch
wait_box "Application Error"
[[ -z "$(visible_windows '^Quillon$')" ]] || fail "a Quillon window is shown beside the fatal box"
press_return_on "$box"
wait_exit 10
((status == 1)) || fail "ended with status $status after the fatal box, expected 1"

step "missing options.txt"
prepare nooptions readme.txt armour.txt shields.txt weapons.txt
launch
wait_box Quillon
read -r _ _ bw bh < <(geometry "$box")
[[ "$bw x $bh" != "104 x 171" ]] || fail "the main window showed before the error box"
# Over the place where the main window is about to appear (centred on the screen), not
# in the screen's corner.
read -r bx by _ _ < <(geometry "$box")
mx=$(((screen_w - 104) / 2))
my=$(((screen_h - 171) / 2))
((bx + bw / 2 >= mx && bx + bw / 2 < mx + 104 && by + bh / 2 >= my && by + bh / 2 < my + 171)) ||
    fail "the start-up box at $bx,$by ($bw x $bh) is not over the main window's place"
bframe=$(xwininfo -id "$box" -tree | awk '/Parent window id:/{print $4}')
decorated() { [[ "$(geometry "$bframe")" != "$(geometry "$box")" ]]; }
poll 10 decorated || fail "the error box has no frame from the window manager"
read -r fx fy fw fh < <(geometry "$bframe")
screenshot "$fx" "$fy" "$fw" "$fh" "$shots/e2e-error.png"
press_return_on "$box"
find_main
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the options error"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
[[ ! -e "$dir/options.txt" ]] || fail "the program created options.txt"

# --- the options dialog ------------------------------------------------------------

step "options dialog: open and cancel"
prepare options
launch
find_main
poll 10 frame_extents || fail "the window manager did not manage the window"
above || fail "Ontop=1 but not above others"
home=$(geometry "$wid")
pointer_to_desktop
open_options
dlg_click 231 340 # btnCancel: 194,328, 75 x 25
wait_options_closed "Cancel"
is_at "$home" || fail "closing the options moved the window to $(geometry "$wid")"
above || fail "cancelling the options dropped stay-on-top"

step "options dialog: pages"
open_options
read -r dx dy dw dh < <(geometry "$dlg")
((dw == 383 && dh == 374)) || fail "the options dialog is $dw x $dh, not 383 x 374"
# It opens on the Help page, so every click below shows a new page. Tab centres: the
# tab bar of PageControl1 (9,12) at the fonts the set-up installs.
grab_dialog "$tmp/page-prev.rgb"
for tab in "35 ingots" "102 preferences" "166 help" "214 about"; do
    read -r tx page <<<"$tab"
    dlg_click "$tx" 26
    poll 10 page_changed "$tmp/page-prev.rgb" "$tmp/page-$page.rgb" ||
        fail "clicking the $page tab did not change the page"
    screenshot "$dx" "$dy" "$dw" "$dh" "$shots/e2e-options-$page.png"
    cp "$tmp/page-$page.rgb" "$tmp/page-prev.rgb"
done
focus_on "$dlg"
xdotool key alt+c
wait_options_closed "Alt+C"
is_at "$home" || fail "closing the options moved the window to $(geometry "$wid")"

step "options dialog: OK applies stay-on-top at once"
open_options
grab_dialog "$tmp/page-prev.rgb"
dlg_click 102 26 # Preferences
poll 10 page_changed "$tmp/page-prev.rgb" "$tmp/page-now.rgb" ||
    fail "clicking the Preferences tab did not change the page"
same "$tmp/page-now.rgb" "$tmp/page-preferences.rgb" ||
    fail "the Preferences page looks other than a moment ago"
# cbOnTop: page (11,38) + GroupBox2 (12,16) + (20,24); clicked on its caption.
dlg_click 80 86
poll 10 page_changed "$tmp/page-now.rgb" "$tmp/page-off.rgb" ||
    fail "clicking \"Keep Quillon on top\" changed nothing"
focus_on "$dlg"
xdotool key Return # btnOk is the default button
wait_options_closed "OK"
poll 10 eval '! above' || fail "Ontop unticked but the window is still above others"
is_at "$home" || fail "dropping stay-on-top moved the window to $(geometry "$wid")"
grep -q '^Ontop=0' "$dir/options.txt" || fail "OK did not write Ontop=0"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- the options dialog by keyboard alone ---------------------------------------
step "options dialog: keyboard only"
prepare_helm_mail keyboard
set_option DefaultQuality 0
set_option ARHQ 11
launch_focused
reference 39
open_options
focus_on "$dlg"
# The focus starts on OK. OK, Cancel, the page tabs; Left twice turns from the Help page
# to the Ingots page; then edArmourHQ, whose text a Tab selects whole.
xdotool key --delay 60 Tab Tab Left Left Tab
xdotool type --delay 60 13
# Through the other eight fields and Restore Defaults round to OK.
xdotool key --delay 60 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
wait_options_closed "Enter on OK"
grep -q '^ARHQ=13' "$dir/options.txt" || fail "Tab, 13, Tab to OK and Enter did not write ARHQ=13"
# helm (3) at the new ARHQ=13, picked by keyboard: Tab to cbItems, Down.
focus_on "$wid"
xdotool key Tab Down
expect_display "$tmp/price-39.rgb" "helm (3) at ARHQ=13 does not show 39"
before=$(contents)
open_options
focus_on "$dlg"
# The Ingots page again, the focus on OK where it was left: a new value, then back to
# Cancel and Enter.
xdotool key --delay 60 Tab Tab Tab
xdotool type --delay 60 77
xdotool key --delay 60 shift+Tab shift+Tab Return
wait_options_closed "Enter on Cancel"
diff <(echo "$before") <(contents) || fail "Enter on Cancel wrote to the working folder"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

# --- the spin arrows, two copies in one folder -------------------------------------
step "options dialog: the spin arrows at 150"
prepare_helm_mail arrows
set_option DefaultQuality 0
set_option ARHQ 150
launch_focused
for price in 450 1043; do reference "$price"; done
open_options
grab_dialog "$tmp/page-prev.rgb"
dlg_click 35 26 # the Ingots tab
poll 10 page_changed "$tmp/page-prev.rgb" "$tmp/page-ingots.rgb" ||
    fail "clicking the Ingots tab did not change the page"
# UpDown1, 15 x 21 beside edArmourHQ: page (11,37) + GroupBox1 (12,16) + (110,40).
dlg_click 140 97 # its up arrow: 150 is above the range, and up leads away from it
sleep 0.5
grab_dialog "$tmp/page-now.rgb"
same "$tmp/page-now.rgb" "$tmp/page-ingots.rgb" || fail "the up arrow at 150 changed the field"
focus_on "$dlg"
xdotool key Return
wait_options_closed "OK"
holds "ARHQ=150" || fail "the up arrow at 150 and OK wrote $(grep '^ARHQ' "$dir/options.txt")"
focus_on "$wid"
xdotool key Tab Down
expect_display "$tmp/price-450.rgb" "helm (3) at ARHQ=150 does not show 450"
open_options # on the Ingots page, where it was left
grab_dialog "$tmp/page-prev.rgb"
dlg_click 140 110 # the down arrow: toward the range
poll 10 page_changed "$tmp/page-prev.rgb" "$tmp/page-now.rgb" || fail "the down arrow at 150 changed nothing"
focus_on "$dlg"
xdotool key Return
wait_options_closed "OK"
holds "ARHQ=149" || fail "the down arrow at 150 and OK wrote $(grep '^ARHQ' "$dir/options.txt")"
focus_on "$wid"
xdotool key Tab Down
expect_display "$tmp/price-1043.rgb" "mail (7) at ARHQ=149 does not show 1043"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "two copies in one folder keep each other's saves"
prepare twocopies
launch
find_main
poll 10 frame_extents || fail "the window manager did not manage the first copy's window"
wid_a=$wid pid_a=$app_pid
open_options
dlg_a=$dlg
# copy_window PID NAME: the mapped window of that name of that process.
copy_window() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1; }
# copy_shows PID NAME: the process shows a window of that name; sets shown.
copy_shows() { shown=$(copy_window "$1" "$2") && [[ -n $shown ]]; }
launch
pid_b=$app_pid
poll 10 copy_shows "$pid_b" '^Quillon$' || fail "the second copy showed no window"
wid=$shown
poll 10 frame_extents || fail "the window manager did not manage the second copy's window"
focus_on "$wid"
xdotool key F1
poll 10 copy_shows "$pid_b" '^Options$' || fail "F1 opened no options in the second copy"
focus_on "$shown"
# From OK: Cancel, the page tabs, Left twice to the Ingots page, edArmourHQ selected.
xdotool key --delay 60 Tab Tab Left Left Tab
xdotool type --delay 60 25
xdotool key Return
poll 10 eval '! copy_shows "$pid_b" "^Options\$"' ||
    fail "Enter on the second copy's OK left its options open"
holds "ARHQ=25" || fail "the second copy's OK did not write ARHQ=25"
before=$(contents)
# The first copy's options were open all along; OK without a change.
focus_on "$dlg_a"
xdotool key Return
poll 10 eval '! copy_shows "$pid_a" "^Options\$"' ||
    fail "Enter on the first copy's OK left its options open"
holds "ARHQ=25" || fail "the first copy's OK undid the second's save: $(grep '^ARHQ' "$dir/options.txt")"
diff <(echo "$before") <(contents) || fail "the first copy's OK without a change rewrote options.txt"
# Both windows stand in the same place: each is raised before its close button is
# clicked.
focus_on "$wid"
click 95 9 # the second copy
wait_exit 10
((status == 0)) || fail "closing the second copy ended with status $status"
wid=$wid_a app_pid=$pid_a
focus_on "$wid"
click 95 9
wait_exit 10
((status == 0)) || fail "closing the first copy ended with status $status"

# --- twice the size ----------------------------------------------------------------
step "scale factor 2"
prepare scaled
launch QT_SCALE_FACTOR=2
find_main "208 x 342"
poll 10 frame_extents || fail "the window manager did not manage the window"
home=$(geometry "$wid")
read -r x y _ _ <<<"$home"
pointer_to_desktop
screenshot "$x" "$y" 208 342 "$shots/e2e-main-scale2.png"
open_options 14 16
read -r dx dy dw dh < <(geometry "$dlg")
((dw == 766 && dh == 748)) || fail "at scale 2 the options dialog is $dw x $dh, not 766 x 748"
# The Help page; the grab waits for the text to be laid out.
screenshot "$dx" "$dy" "$dw" "$dh" "$shots/e2e-options-scale2.png"
focus_on "$dlg"
xdotool key alt+c
wait_options_closed "Alt+C at scale 2"
click 190 18 # btnClose
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "all passed"
