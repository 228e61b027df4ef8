#!/usr/bin/env bash
# End-to-end checks of the real program on a private X server with a real window
# manager, driven only by synthetic pointer and keyboard input (XTEST): the kept place, two
# monitors, and the window without a window manager.
# Usage: run_place.sh QUILLON_BINARY DATA_DIR SCREENSHOT_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail
# shellcheck source=x11.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11.sh" "$@"

# --- keep this place ------------------------------------------------------------
step "keep this place: the display's menu"
prepare keep
launch_focused
read -r x y _ _ < <(geometry "$wid")
((x == (screen_w - 104) / 2 && y == (screen_h - 171) / 2)) || fail "the window opened at $x,$y"
right_click_display
# "Keep this place" is the last entry but one: Up from the top wraps round to it.
xdotool key Up Up Return
poll 10 holds KeepPlace=1 || fail "\"Keep this place\" did not write KeepPlace=1: '$(last_options)'"
expect_place "$x" "$y" "\"Keep this place\""

step "keep this place: drags write where they end"
drag 1 -70 -60
x1=$((x - 70)) y1=$((y - 60))
expect_geometry "$x1 $y1 104 171" "a drag with the switch on"
expect_place "$x1" "$y1" "a drag by the title text"
late_drag 76 7 50 40 # by the button area
x2=$((x1 + 50)) y2=$((y1 + 40))
expect_place "$x2" "$y2" "a late drag by the button area"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
expect_place "$x2" "$y2" "closing"

step "keep this place: the next start opens there, the tape beside it"
launch_focused
expect_geometry "$x2 $y2 104 171" "the start after a kept place"
right_click_display
xdotool key Up Up Up Return # "Price tape"
poll 10 tape_shown || fail "\"Price tape\" showed no tape"
expect_tape "$((x2 + 104)) $y2 180 171" "docking at the kept place"

step "keep this place: switched off, drags write nothing"
right_click_display
xdotool key Up Up Return
poll 10 holds KeepPlace=0 || fail "unchecking did not write KeepPlace=0: '$(last_options)'"
before=$(contents)
drag 1 40 30
expect_geometry "$((x2 + 40)) $((y2 + 30)) 104 171" "a drag with the switch off"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
tape_wid=""
diff <(echo "$before") <(contents) || fail "with the switch off the program wrote to its working folder"

step "keep this place: a place off every screen opens centred, without a message"
prepare keepoff
printf 'KeepPlace=1\r\nWindowLeft=%d\r\nWindowTop=40\r\n' $((screen_w + 200)) >>"$dir/options.txt"
before=$(contents)
launch
find_main
expect_geometry "$(((screen_w - 104) / 2)) $(((screen_h - 171) / 2)) 104 171" "a place off every screen"
[[ "$(visible_windows '^Quillon$' | wc -l)" == 1 ]] || fail "a box opened beside the main window"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
diff <(echo "$before") <(contents) || fail "starting and closing wrote to the working folder"

# --- two monitors -----------------------------------------------------------------
# Two RandR monitors side by side on the one screen, as a desktop with two has them.
two_monitors() {
    xrandr --setmonitor left $((screen_w / 2))/200x"$screen_h"/300+0+0 screen >/dev/null ||
        fail "xrandr cannot set the left monitor"
    xrandr --setmonitor right $((screen_w / 2))/200x"$screen_h"/300+$((screen_w / 2))+0 none \
        >/dev/null || fail "xrandr cannot set the right monitor"
}
one_monitor() { xrandr --delmonitor right >/dev/null 2>&1; xrandr --delmonitor left >/dev/null 2>&1 || true; }
half=$((screen_w / 2))
# dialog_centred_from LEFT: the options dialog lies on the monitor starting at LEFT, its
# middle near the monitor's (the window manager's frame moves it a few pixels).
dialog_centred_from() {
    local x y w h
    read -r x y w h < <(geometry "$dlg")
    ((x >= $1 && x + w <= $1 + half && (x + w / 2 - $1 - half / 2) ** 2 <= 400 &&
        (y + h / 2 - screen_h / 2) ** 2 <= 900))
}
open_by_f1() {
    focus_on "$wid"
    xdotool key F1
    dlg=""
    poll 10 eval 'dlg=$(options_dialog); [[ -n $dlg ]]' || fail "F1 opened no dialog"
}
close_by_alt_c() {
    focus_on "$dlg"
    xdotool key alt+c
    wait_options_closed "Alt+C"
}

step "two monitors: the options open on the monitor of the main window"
two_monitors
prepare monitors
printf 'KeepPlace=1\r\nWindowLeft=%d\r\nWindowTop=100\r\n' $((half + 150)) >>"$dir/options.txt"
launch
find_main
expect_geometry "$((half + 150)) 100 104 171" "the kept place on the right monitor"
poll 10 frame_extents || fail "the window manager did not manage the window"
open_by_f1
poll 10 dialog_centred_from "$half" || fail "the options opened at '$(geometry "$dlg")', not centred on the right monitor"
read -r dlg_at < <(geometry "$dlg")
close_by_alt_c
drag 1 -$((half)) 0 # the main window to the left monitor
open_by_f1
[[ "$(geometry "$dlg")" == "$dlg_at" ]] || fail "the options came back at '$(geometry "$dlg")', not where they were left, '$dlg_at'"
close_by_alt_c
# The right monitor goes, as when it is unplugged: centred on the main window's.
xrandr --delmonitor right >/dev/null || fail "xrandr cannot remove a monitor"
open_by_f1
poll 10 dialog_centred_from 0 || fail "with the right monitor gone the options opened at '$(geometry "$dlg")', not centred on the left one"
close_by_alt_c
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
one_monitor

# --- no window manager -----------------------------------------------------------
# Kiosk set-ups and some remote desktops run none: the window moves itself then.
step "drag without a window manager"
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
wm_gone() { ! xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '{print $NF}')" >/dev/null 2>&1; }
poll 10 wm_gone || fail "openbox did not go"
prepare nowm
launch
find_main
# Nothing but the program itself gives its window the keyboard here; with the pointer
# away from it, typed keys still reach the calculator.
pointer_to_desktop
poll 10 eval '[[ "$(xdotool getwindowfocus 2>/dev/null)" == "$wid" ]]' ||
    fail "without a window manager the window did not take the keyboard at start-up"
poll 10 settled "$tmp/nowm-0.rgb" || fail "the display never settled"
xdotool type 7
wait_change "$tmp/nowm-0.rgb" "$tmp/nowm-7.rgb" "typing 7 without a window manager"
xdotool key BackSpace
expect_display "$tmp/nowm-0.rgb" "Backspace did not bring back 0 without a window manager"
# drag_and_let_go GX GY NAME: a left drag from that point of the window, then the pointer
# moves on with no button held; the window must stay where the release left it.
drag_and_let_go() {
    local x0 y0
    read -r x0 y0 _ _ < <(geometry "$wid")
    drag 1 -40 30 "$1" "$2"
    expect_geometry "$((x0 - 40)) $((y0 + 30)) 104 171" "a drag by $3 without a window manager"
    xdotool mousemove_relative -- 25 25
    sleep 0.3
    xdotool mousemove_relative -- 25 25
    sleep 0.3
    is_at "$((x0 - 40)) $((y0 + 30)) 104 171" ||
        fail "after a drag by $3 the window followed the pointer with no button held"
}
drag_and_let_go 14 5 "the title text"
drag_and_let_go 76 7 "the button area"
drag_and_let_go 60 7 "the title bar"
late_drag 14 5 -30 -20
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "keep this place without a window manager"
prepare nowmkeep
printf 'KeepPlace=1\r\nWindowLeft=100\r\nWindowTop=120\r\n' >>"$dir/options.txt"
launch
find_main
expect_geometry "100 120 104 171" "the kept place without a window manager"
drag_and_let_go 76 7 "the button area"
expect_place 60 150 "a drag without a window manager"
late_drag 60 7 50 40 # by the title bar
expect_place 110 190 "a late drag without a window manager"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
expect_place 110 190 "closing"

step "price tape without a window manager: minimise leaves both on screen"
prepare nowmtape
launch
find_main
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
pointer_to_desktop
poll 10 settled "$tmp/nowm-0.rgb" || fail "the display never settled"
read -r x y _ _ < <(geometry "$wid")
right_click_display
xdotool key Up Up Up Return # "Price tape"
poll 10 tape_shown || fail "\"Price tape\" showed no tape without a window manager"
expect_tape "$((x + 104)) $y 180 171" "docking without a window manager"
click 84 9 # btnMinimize: nobody iconifies the window here
sleep 0.5
mapped "$wid" || fail "without a window manager the minimise button took the window off the screen"
tape_shown || fail "the minimise button took the tape away from a window still on screen"
# "Price tape" still says and controls what is on screen.
right_click_display
xdotool key Up Up Up Return
poll 10 eval '! tape_shown' || fail "unticking \"Price tape\" after the minimise button left the tape"
right_click_display
xdotool key Up Up Up Return
poll 10 tape_shown || fail "ticking \"Price tape\" after the minimise button showed no tape"
expect_tape "$((x + 104)) $y 180 171" "the tape ticked again"
click 48 93 # btnHideShow
expect_tape "$((x + 104)) $y 180 106" "folding after the minimise button"
click 48 93
# A dialog closing over the window gives it the keys back.
xdotool key F1
dlg=""
poll 10 eval 'dlg=$(options_dialog); [[ -n $dlg ]]' || fail "F1 opened no dialog"
poll 10 has_focus "$dlg" || fail "the options did not take the keyboard without a window manager"
xdotool key alt+c
wait_options_closed "Alt+C"
poll 10 has_focus "$wid" || fail "closing the options left the main window without the keyboard"
xdotool type 7
expect_display "$tmp/nowm-7.rgb" "after the minimise button and the options, typing 7"
tape_wid=""
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"

step "two monitors without a window manager: the options centred on the main window's"
two_monitors
prepare nowmmonitors
printf 'KeepPlace=1\r\nWindowLeft=%d\r\nWindowTop=100\r\n' $((half + 150)) >>"$dir/options.txt"
launch
find_main
expect_geometry "$((half + 150)) 100 104 171" "the kept place on the right monitor"
poll 10 has_focus "$wid" || fail "the window did not take the keyboard"
xdotool key F1
dlg=""
poll 10 eval 'dlg=$(options_dialog); [[ -n $dlg ]]' || fail "F1 opened no dialog"
centred="$((half + (half - 383) / 2)) $(((screen_h - 374) / 2)) 383 374"
poll 10 eval '[[ "$(geometry "$dlg")" == "$centred" ]]' ||
    fail "the options opened at '$(geometry "$dlg")', not '$centred' on the right monitor"
poll 10 has_focus "$dlg" || fail "the options did not take the keyboard"
xdotool key alt+c
wait_options_closed "Alt+C"
click 95 9
wait_exit 10
((status == 0)) || fail "closing ended with status $status"
one_monitor

step "all passed"
