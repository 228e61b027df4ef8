#!/usr/bin/env bash
# End-to-end checks of the real program on a private X server with a real window
# manager, driven only by synthetic pointer and keyboard input (XTEST).
# Usage: run_e2e.sh QUILLON_BINARY DATA_DIR SCREENSHOT_DIR
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

app=$(realpath "$1")
data=$(realpath "$2")
shots=$3
mkdir -p "$shots"

tmp=$(mktemp -d)
pids=() # everything started here, killed newest first on the way out


step() { echo "--- $*"; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit

# --- the X server and the window manager -------------------------------------------
start_x_server
step "X server on $DISPLAY"

# Openbox runs its start-up command once it manages the screen.
openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
pids+=("$wm_pid")
poll 30 test -e "$tmp/wm-ready" || fail "openbox did not start: $(cat "$tmp/openbox.log")"

read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')

# --- helpers for the program ----------------------------------------------------------

# prepare NAME [FILE...]: a fresh working folder holding copies of the named data
# files (all five when none are named); sets dir.
prepare() {
    dir=$tmp/$1
    shift
    mkdir -p "$dir"
    local files=("$@")
    ((${#files[@]})) || files=(options.txt readme.txt armour.txt shields.txt weapons.txt)
    local f
    for f in "${files[@]}"; do cp "$data/$f" "$dir/"; done
}

# contents: every file of the working folder with its checksum.
contents() { (cd "$dir" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }

# launch [VAR=VALUE...]: runs the program in that folder with those variables set; sets
# app_pid.
launch() {
    (cd "$dir" && exec env "$@" "$app") >"$dir.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}

# set_option NAME VALUE: rewrites one line of the copied options file, keeping its
# line ends.
set_option() {
    sed -i -E "s/^$1=[^\r]*/$1=$2/" "$dir/options.txt"
    grep -q "^$1=$2" "$dir/options.txt" || fail "cannot set $1 in the test's options file"
}

# wait_exit SECONDS: waits for the program to end; sets status.
wait_exit() {
    poll "$1" eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end within $1 s"
    status=0
    wait "$app_pid" || status=$?
    # Reaped: its number may be reused, so it is no longer ours to kill.
    local i
    for i in "${!pids[@]}"; do
        [[ ${pids[i]} != "$app_pid" ]] || unset 'pids[i]'
    done
    pids=("${pids[@]}")
}

# geometry WINDOW: prints "x y width height" on the screen.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}

# visible_windows NAME_REGEX: ids of mapped windows with that name.
visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# main_window [SIZE]: the mapped "Quillon" window of that size ("104 x 171" when not
# given), if any.
main_window() {
    local w size=${1:-104 x 171}
    for w in $(visible_windows '^Quillon$'); do
        read -r _ _ gw gh < <(geometry "$w")
        if [[ "$gw x $gh" == "$size" ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

find_main() {
    local size=${1:-104 x 171}
    wid=""
    poll 10 eval 'wid=$(main_window "$size")' || fail "no $size window named Quillon within 10 s"
}

is_at() { [[ "$(geometry "$wid")" == "$1" ]]; }

expect_geometry() {
    poll 10 is_at "$1" || fail "$2: window at '$(geometry "$wid")', expected '$1'"
}

# click X Y: a left click at a point of the main window.
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

# The display panel: Panel5 (2,15) + pnlDisplay (3,2), 94 x 18.
grab_display() { import -window "$wid" -crop 94x18+5+17 +repage "rgb:$1" 2>/dev/null; }

same() { cmp -s "$1" "$2"; }

# settled FILE: grabs the display twice; succeeds when both grabs agree and show more
# than a blank field.
settled() {
    grab_display "$tmp/a.rgb" && sleep 0.1 && grab_display "$tmp/b.rgb" || return 1
    same "$tmp/a.rgb" "$tmp/b.rgb" || return 1
    (($(convert -size 94x18 -depth 8 "rgb:$tmp/a.rgb" -format %k info:) > 2)) || return 1
    cp "$tmp/a.rgb" "$1"
}

# changed_to OLD NEW: waits for the display to differ from OLD and settle into NEW.
changed_to() {
    grab_display "$tmp/c.rgb" && ! same "$tmp/c.rgb" "$1" && settled "$2" && ! same "$2" "$1"
}
wait_change() {
    poll 10 changed_to "$1" "$2" || fail "$3: the display did not change"
}

shows() { grab_display "$tmp/c.rgb" && same "$tmp/c.rgb" "$1"; }
expect_display() {
    poll 10 shows "$1" || fail "$2"
}

# drag BUTTON DX DY [GX GY]: presses on the title text (or at GX,GY of the window), moves
# the pointer in steps and releases. While the button is held, a left drag is given time
# to catch up with the pointer.
drag() {
    local button=$1 dx=$2 dy=$3 i
    read -r x0 y0 _ _ < <(geometry "$wid")
    local px=$((x0 + ${4:-14})) py=$((y0 + ${5:-5})) # lblTitle
    xdotool mousemove "$px" "$py" mousedown "$button"
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((px + dx * i / 10)) $((py + dy * i / 10))
        sleep 0.05
    done
    if ((button == 1)); then
        # A wiggle at the end makes the window manager see the final place even when it
        # took over the pointer late, however busy the machine.
        for i in $(seq 600); do
            is_at "$((x0 + dx)) $((y0 + dy)) 104 171" && break
            xdotool mousemove $((px + dx + 1)) $((py + dy)) mousemove $((px + dx)) $((py + dy))
            sleep 0.1
        done
    fi
    xdotool mouseup "$button"
}

# late_drag GX GY DX DY: a left drag from that point of the window while the program is
# stopped, as on a machine too busy to run it: the press, every motion and the release
# all reach it at once, late. The window must end where the release was.
late_drag() {
    local x0 y0 px py i
    read -r x0 y0 _ _ < <(geometry "$wid")
    px=$((x0 + $1)) py=$((y0 + $2))
    xdotool mousemove --sync "$px" "$py"
    kill -STOP "$app_pid"
    xdotool mousedown 1
    for i in 1 2 3 4 5; do xdotool mousemove $((px + $3 * i / 5)) $((py + $4 * i / 5)); done
    xdotool mouseup 1
    kill -CONT "$app_pid"
    expect_geometry "$((x0 + $3)) $((y0 + $4)) 104 171" "a drag whose events all came late"
    # And it stays there: no move is left running with the button up.
    xdotool mousemove_relative -- 25 25
    sleep 0.3
    is_at "$((x0 + $3)) $((y0 + $4)) 104 171" ||
        fail "after a late drag the window followed the pointer with no button held"
}

# holds LINE: options.txt holds that line.
holds() { grep -qx -- "$1"$'\r' "$dir/options.txt"; }
# last_options: the options file's last lines, for messages.
last_options() { tail -n 3 "$dir/options.txt" | tr -d '\r' | paste -sd ' '; }
# holds_place X Y: the kept place in options.txt is X,Y.
holds_place() { holds "WindowLeft=$1" && holds "WindowTop=$2"; }
expect_place() {
    poll 10 holds_place "$1" "$2" || fail "$3: options.txt ends '$(last_options)', not the place $1,$2"
}

pointer_to_desktop() { xdotool mousemove 5 5; }

has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }

# focus_on WINDOW: asks the window manager to activate the window and waits until it
# has the keyboard focus, so that typed keys reach it.
focus_on() {
    has_focus "$1" && return 0
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    poll 10 has_focus "$1" || fail "window $1 did not take the keyboard focus"
}

grab_stable() {
    import -window root -crop "$1" +repage "rgb:$tmp/s1.rgb" 2>/dev/null && sleep 0.1 &&
        import -window root -crop "$1" +repage "rgb:$tmp/s2.rgb" 2>/dev/null &&
        same "$tmp/s1.rgb" "$tmp/s2.rgb"
}
# screenshot X Y W H FILE: saves a part of the screen once two grabs of it agree.
screenshot() {
    local area="${3}x${4}+${1}+${2}"
    poll 10 grab_stable "$area" || fail "the screen did not settle for $5"
    import -window root -crop "$area" +repage "$5"
}

# Folding keeps the top-left corner.
check_fold() {
    step "fold and unfold"
    local x y
    read -r x y _ _ < <(geometry "$wid")
    click 48 93 # btnHideShow
    expect_geometry "$x $y 104 106" "folding"
    pointer_to_desktop
    screenshot "$x" "$y" 104 106 "$shots/e2e-folded.png"
    click 48 93
    expect_geometry "$x $y 104 171" "unfolding"
}

# --- 1. the main window as shipped: on top, frameless, centred, title-bar drag, keypad,
#        fold, close ------------------------------------------------------------------
step "main window"
prepare main
before=$(contents)
launch
find_main
cx=$(((screen_w - 104) / 2))
cy=$(((screen_h - 171) / 2))
expect_geometry "$cx $cy 104 171" "first showing not centred"

frame_extents() { xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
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
# Keys (window coordinates): Panel5 at 2,15, so a key at l,t has its centre at l+9,t+22.
click_key() { click $(($1 + 9)) $(($2 + 22)); }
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

# --- 2. Ontop=0 -----------------------------------------------------------------------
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

# --- 3. error boxes ---------------------------------------------------------------------
press_return_on() {
    focus_on "$1"
    xdotool key Return
}

# wait_box CAPTION: waits for a mapped window with exactly that caption; sets box.
wait_box() {
    local caption=$1
    box=""
    poll 10 eval 'box=$(visible_windows "^$caption\$" | head -n1); [[ -n $box ]]' ||
        fail "no box captioned $caption"
}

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

# --- 4. the options dialog ------------------------------------------------------------
options_dialog() { visible_windows '^Options$' | head -n1; }
# open_options [X Y]: a left press and release on the options icon (Image1, 10 x 13 at
# 2,2 of the window), which must open the dialog without moving the window; sets dlg.
open_options() {
    local before
    before=$(geometry "$wid")
    xdotool mousemove --window "$wid" "${1:-7}" "${2:-8}" mousedown 1
    sleep 0.1
    xdotool mouseup 1
    dlg=""
    poll 10 eval 'dlg=$(options_dialog); [[ -n $dlg ]]' || fail "the options icon opened no dialog"
    is_at "$before" || fail "opening the options moved the window to $(geometry "$wid")"
}
no_options() { [[ -z "$(options_dialog)" ]]; }
wait_options_closed() {
    poll 10 no_options || fail "$1: the options dialog stayed open"
}
# dlg_click X Y: a left click at a point of the dialog's client area.
dlg_click() { xdotool mousemove --window "$dlg" "$1" "$2" click 1; }

grab_dialog() { import -window "$dlg" "rgb:$1" 2>/dev/null; }
# page_changed PREVIOUS NEW: the dialog settled on a picture other than PREVIOUS, kept
# in NEW.
page_changed() {
    grab_dialog "$tmp/d1.rgb" && sleep 0.1 && grab_dialog "$tmp/d2.rgb" || return 1
    same "$tmp/d1.rgb" "$tmp/d2.rgb" && ! same "$tmp/d1.rgb" "$1" && cp "$tmp/d1.rgb" "$2"
}

above() { [[ "$(xprop -id "$wid" _NET_WM_STATE 2>/dev/null)" == *_NET_WM_STATE_ABOVE* ]]; }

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

# --- 5. minimise and restore ----------------------------------------------------------
iconic() {
    xprop -id "$wid" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' &&
        xwininfo -id "$wid" | grep -q 'Map State: IsUnMapped'
}
restored() {
    xprop -id "$wid" WM_STATE 2>/dev/null | grep -q 'window state: Normal' &&
        xwininfo -id "$wid" | grep -q 'Map State: IsViewable' &&
        [[ "$(xprop -id "$wid" _NET_WM_STATE)" != *_NET_WM_STATE_HIDDEN* ]]
}

# minimise_restore: the title-bar minimise button, then back as a taskbar brings it:
# asking the window manager to activate the window, once more if it is slow.
minimise_restore() {
    click 84 9 # btnMinimize: Panel2 (2,2) + Panel3 (72,0) + (5,2), 10 x 10
    poll 10 iconic || fail "the minimise button did not iconify the window"
    local _
    for _ in 1 2; do
        timeout 10 xdotool windowactivate "$wid" >/dev/null 2>&1 || true
        poll 5 restored && return 0
    done
    fail "the window did not come back from the taskbar"
}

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

# --- 6. item prices ------------------------------------------------------------------
# Short lists and plain ingot values, so that each price is known; each is typed into the
# display first and grabbed as its reference. Window coordinates: pnlSmith is at 3,104;
# its buttons are 30 wide at lefts 4, 34 and 64, the kinds at top 5 and 17 high, the
# qualities at top 45 and 15 high; cbItems is at 4,24, 90 x 19.

# launch_focused [VAR=VALUE...]: launches the program, waits for the window manager to take its window
# and gives the display the keyboard focus, once it shows a settled 0 ($tmp/zero.rgb).
launch_focused() {
    launch "$@"
    find_main
    poll 10 frame_extents || fail "the window manager did not manage the window"
    click 50 25 # the display takes the keyboard focus
    focus_on "$wid"
    pointer_to_desktop
    poll 10 settled "$tmp/zero.rgb" || fail "the display never settled"
}

# reference NUMBER: types the number into the cleared display one digit at a time, keeps
# the grab in $tmp/price-NUMBER.rgb and clears the display again.
reference() {
    local i shown=$tmp/zero.rgb
    for ((i = 1; i <= ${#1}; i++)); do
        xdotool type "${1:i-1:1}"
        wait_change "$shown" "$tmp/price-$1.rgb" "typing $1"
        cp "$tmp/price-$1.rgb" "$tmp/typed.rgb"
        shown=$tmp/typed.rgb
    done
    xdotool key BackSpace
    expect_display "$tmp/zero.rgb" "Backspace did not bring back 0 after typing $1"
}

# The open list of cbItems: the program's other visible window, the price tape aside.
tape_wid=""
item_list() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [[ $w == "$wid" || $w == "$tape_wid" ]] || { echo "$w" && return 0; }
    done
    return 1
}
# pick ROW ROWS: opens cbItems with a click and clicks that row of its list of ROWS rows.
pick() {
    local list="" lx ly lw lh
    click 52 137
    poll 10 eval 'list=$(item_list)' || fail "clicking cbItems opened no list"
    read -r lx ly lw lh < <(geometry "$list")
    xdotool mousemove $((lx + lw / 2)) $((ly + lh * (2 * $1 + 1) / (2 * $2))) click 1
    poll 10 eval '! item_list >/dev/null' || fail "picking row $1 left the list open"
}

grab_items() { import -window "$wid" -crop 90x19+7+128 +repage "rgb:$1" 2>/dev/null; }
# items_settled FILE: two grabs of cbItems agree; the second is kept.
items_settled() { grab_items "$tmp/i1.rgb" && sleep 0.1 && grab_items "$1" && same "$tmp/i1.rgb" "$1"; }
items_show() { grab_items "$tmp/c.rgb" && same "$tmp/c.rgb" "$1"; }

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

# prepare_helm_mail NAME: a working folder whose armour list is helm (3) and mail (7),
# in file order.
prepare_helm_mail() {
    prepare "$1" options.txt readme.txt shields.txt weapons.txt
    printf 'Armour\r\nhelm=3\r\nmail=7\r\n' >"$dir/armour.txt"
    set_option ReverseList 0
}

# --- 6b. the options dialog by keyboard alone ---------------------------------------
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

# --- 6c. keys in the open list, the spin arrows, two copies in one folder -------------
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

# --- 7. the item list: the wheel and the open list -----------------------------------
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

# --- 8. twice the size ----------------------------------------------------------------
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

# --- 8b. the display's menu, the clipboard and the price tape --------------------------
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

# The menu: a window of the program's own at the pointer, over the on-top main window.
menu_window() { item_list; }
right_click_display() {
    local _
    menu=""
    for _ in 1 2; do
        # The pointer must be over the display before the button goes down.
        xdotool mousemove --sync --window "$wid" 40 25
        xdotool click 3
        poll 5 eval 'menu=$(menu_window)' && return 0
        xdotool key Escape # whatever else the click may have opened
    done
    fail "a right click on the display opened no menu"
}
right_click_display
read -r mx my _ _ < <(geometry "$menu")
((mx == x + 40 && my == y + 25)) || fail "the menu opened at $mx,$my, not at the pointer $((x + 40)),$((y + 25))"
xdotool key Escape
poll 10 eval '! menu_window >/dev/null' || fail "Escape left the menu open"
# "Price tape" is the last entry but two: Up from the top wraps round to the last.
right_click_display
xdotool key Up Up Up Return
tape_shown() { tape_wid=$(visible_windows '^Price tape$' | head -n1) && [[ -n $tape_wid ]]; }
poll 10 tape_shown || fail "\"Price tape\" showed no tape"
tape_at() { [[ "$(geometry "$tape_wid")" == "$1" ]]; }
expect_tape() {
    poll 10 tape_at "$1" || fail "$2: the tape is at '$(geometry "$tape_wid")', expected '$1'"
}
expect_tape "$((x + 104)) $y 180 171" "docking"
tape_above() { [[ "$(xprop -id "$tape_wid" _NET_WM_STATE 2>/dev/null)" == *_NET_WM_STATE_ABOVE* ]]; }
poll 10 tape_above || fail "the main window is on top but the tape is not"

# The lines on screen: lstTape (4,16 of the tape, 172 wide) holds one band of text per line.
tape_bands() {
    import -window "$tape_wid" "$tmp/tape.png" 2>/dev/null || return 1
    convert "$tmp/tape.png" -crop 164x120+6+18 +repage -colorspace gray -threshold 50% \
        -negate -scale '1x120!' -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR > 1 { ink = $3 > 0 } ink && !run { n++ } { run = ink } END { print n + 0 }'
}
bands_are() { [[ "$(tape_bands)" == "$1" ]]; }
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
dot=$'\xc2\xb7' times=$'\xc3\x97' # the middle dot and the multiplication sign in UTF-8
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
clip_is() { [[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "$1" ]]; }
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

# --- 8c. a German user: the comma as decimal separator, a German keyboard --------------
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

# --- 8d. a list file that cannot be read, then a pick -----------------------------------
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

# --- 8e. keep this place ------------------------------------------------------------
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

# --- 8f. a stored value that is no number, the kinds and qualities by keys ------------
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

# --- 8g. keep the tape --------------------------------------------------------------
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

# --- 8h. two monitors -----------------------------------------------------------------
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

# --- 9. no window manager -----------------------------------------------------------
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
