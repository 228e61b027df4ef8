# shellcheck shell=bash
# Shared by the end-to-end scripts on X11 with a window manager, sourced with the
# script's arguments: QUILLON_BINARY DATA_DIR SCREENSHOT_DIR. Starts a private X server
# with openbox (wm_pid; the screen's size in screen_w and screen_h) and defines the
# helpers that run and drive the program there. Polled conditions are quoted for eval on
# purpose: they expand at each try. What the helpers set (wid, dlg, box, menu, status...)
# the scripts read.
# shellcheck disable=SC2016,SC2034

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

# shellcheck disable=SC2120 # the size is optional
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

# frame_extents: the window manager has taken the main window.
frame_extents() { xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }

# Keys (window coordinates): Panel5 at 2,15, so a key at l,t has its centre at l+9,t+22.
click_key() { click $(($1 + 9)) $(($2 + 22)); }

# --- error boxes and the options dialog ----------------------------------------

# press_return_on WINDOW: Enter in that window, once it has the keyboard.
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

# --- minimise and restore --------------------------------------------------------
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

# --- item prices and the item list ------------------------------------------------
# Window coordinates: pnlSmith is at 3,104; its buttons are 30 wide at lefts 4, 34 and
# 64, the kinds at top 5 and 17 high, the qualities at top 45 and 15 high; cbItems is at
# 4,24, 90 x 19.

# launch_focused [VAR=VALUE...]: launches the program, waits for the window manager to take its window
# and gives the display the keyboard focus, once it shows a settled 0 ($tmp/zero.rgb).
# shellcheck disable=SC2120 # the variables are optional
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

# prepare_helm_mail NAME: a working folder whose armour list is helm (3) and mail (7),
# in file order.
prepare_helm_mail() {
    prepare "$1" options.txt readme.txt shields.txt weapons.txt
    printf 'Armour\r\nhelm=3\r\nmail=7\r\n' >"$dir/armour.txt"
    set_option ReverseList 0
}

# --- the display's menu, the clipboard and the price tape ----------------------------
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

tape_shown() { tape_wid=$(visible_windows '^Price tape$' | head -n1) && [[ -n $tape_wid ]]; }
tape_at() { [[ "$(geometry "$tape_wid")" == "$1" ]]; }
expect_tape() {
    poll 10 tape_at "$1" || fail "$2: the tape is at '$(geometry "$tape_wid")', expected '$1'"
}
tape_above() { [[ "$(xprop -id "$tape_wid" _NET_WM_STATE 2>/dev/null)" == *_NET_WM_STATE_ABOVE* ]]; }

# The lines on screen: lstTape (4,16 of the tape, 172 wide) holds one band of text per line.
tape_bands() {
    import -window "$tape_wid" "$tmp/tape.png" 2>/dev/null || return 1
    convert "$tmp/tape.png" -crop 164x120+6+18 +repage -colorspace gray -threshold 50% \
        -negate -scale '1x120!' -depth 8 txt:- |
        awk -F'[,:() ]+' 'NR > 1 { ink = $3 > 0 } ink && !run { n++ } { run = ink } END { print n + 0 }'
}
bands_are() { [[ "$(tape_bands)" == "$1" ]]; }

dot=$'\xc2\xb7' times=$'\xc3\x97' # the middle dot and the multiplication sign in UTF-8
clip_is() { [[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "$1" ]]; }
