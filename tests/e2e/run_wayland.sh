#!/usr/bin/env bash
# The real program on a headless weston of its own, driven by keys from the keyboard
# module (weston/keyboard.c), as on a Wayland desktop: natively, and with XWayland,
# where keeping the window on top makes it an X client.
# Usage: run_wayland.sh QUILLON_BINARY DATA_DIR KEYBOARD_MODULE DESKTOP_ID SCREENSHOT_DIR MODE
#   MODE  wayland   a compositor without X
#         xwayland  the same with XWayland
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

app=$(realpath "$1")
data=$(realpath "$2")
module=$(realpath "$3")
app_id=$4
shots=$5
mode=$6
mkdir -p "$shots"

tmp=$(mktemp -d)
pids=() # everything started here, killed newest first on the way out
step() { echo "--- $*"; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit

# --- the compositor ---------------------------------------------------------------------
mkdir -m 700 "$tmp/runtime" "$tmp/screens"
export XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE \
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
mkfifo "$tmp/keys"
extra=()
[[ $mode == xwayland ]] && extra=(--xwayland)
# Pixman draws the screen, so that it can be captured; --debug allows the capture and
# the scene graph's listing.
QUILLON_KEYS=$tmp/keys weston --backend=headless-backend.so --use-pixman --width=1024 \
    --height=768 --socket=quillon-e2e --idle-time=0 --no-config --debug \
    --modules="$module" --log="$tmp/weston.log" "${extra[@]}" >/dev/null 2>&1 &
pids+=("$!")
export WAYLAND_DISPLAY=quillon-e2e

# scene: the compositor's list of what it shows, into $tmp/scene.txt.
scene() { timeout 10 weston-debug scene-graph >"$tmp/scene.txt" 2>/dev/null || true; }
poll 30 eval 'scene; grep -q "panel for output" "$tmp/scene.txt"' ||
    fail "weston did not start: $(cat "$tmp/weston.log")"
grep -q 'keyboard: reading key codes' "$tmp/weston.log" ||
    fail "the keyboard module did not load: $(cat "$tmp/weston.log")"
if [[ $mode == xwayland ]]; then
    x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log")
    [[ -n $x_display ]] || fail "no XWayland display: $(cat "$tmp/weston.log")"
    step "weston with XWayland on $x_display"
else
    step "weston without X"
fi

# --- helpers ------------------------------------------------------------------------------

# prepare NAME: a fresh working folder with copies of the five data files; sets dir.
prepare() {
    dir=$tmp/$1
    mkdir -p "$dir"
    local f
    for f in options.txt readme.txt armour.txt shields.txt weapons.txt; do cp "$data/$f" "$dir/"; done
}
set_option() {
    sed -i -E "s/^$1=[^\r]*/$1=$2/" "$dir/options.txt"
    grep -q "^$1=$2" "$dir/options.txt" || fail "cannot set $1 in the test's options file"
}

# launch [VAR=VALUE...] [-- WRAPPER...]: the program in that folder with those variables
# set, started through WRAPPER when given; sets app_pid.
launch() {
    local vars=() wrapper=()
    while (($#)) && [[ $1 != -- ]]; do
        vars+=("$1")
        shift
    done
    (($#)) && shift && wrapper=("$@")
    (cd "$dir" && exec env "${vars[@]}" "${wrapper[@]}" "$app") >"$dir.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}
stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    local i
    for i in "${!pids[@]}"; do
        [[ ${pids[i]} != "$app_pid" ]] || unset 'pids[i]'
    done
    pids=("${pids[@]}")
}

# native TITLE: prints "x y width height" of the program's Wayland window of that title.
native() {
    scene
    awk -v want="top-level window '$1' of $app_id," '
        index($0, want) { found = 1; next }
        found && /position:/ { gsub(/[(),]/, " "); print $2, $3, $5 - $2, $6 - $3; exit }' \
        "$tmp/scene.txt" | grep .
}
# x_window TITLE: the id of the mapped X window of that title.
x_window() { DISPLAY=$x_display xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .; }
x_size() {
    DISPLAY=$x_display xwininfo -id "$1" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}'
}

# key CODE...: presses and releases each Linux key code on the compositor's keyboard;
# codes joined by "+" are held together.
key() {
    local code
    for code in "$@"; do echo "$code" >"$tmp/keys"; done
}
readonly KEY_7=8 KEY_BACKSPACE=14 KEY_F1=59 KEY_ALT_C=56+46

# grab_display FILE: the display panel, 94 x 18 at (5, 17) of the main window, as raw
# RGB; from the X server for an X window, else from a capture of the whole screen.
grab_display() {
    if [[ -n ${wid:-} ]]; then
        DISPLAY=$x_display import -window "$wid" -crop 94x18+5+17 +repage "rgb:$1" 2>/dev/null
        return
    fi
    local x y
    read -r x y _ _ < <(native Quillon) || return 1
    rm -f "$tmp/screens"/*.png
    (cd "$tmp/screens" && timeout 20 weston-screenshooter >/dev/null 2>&1) || return 1
    convert "$tmp/screens"/*.png -crop "94x18+$((x + 5))+$((y + 17))" +repage "rgb:$1"
}
# settled FILE: two grabs agree and show more than a blank field.
settled() {
    grab_display "$tmp/a.rgb" && sleep 0.1 && grab_display "$tmp/b.rgb" || return 1
    cmp -s "$tmp/a.rgb" "$tmp/b.rgb" || return 1
    (($(convert -size 94x18 -depth 8 "rgb:$tmp/a.rgb" -format %k info:) > 2)) || return 1
    cp "$tmp/a.rgb" "$1"
}
shows() { grab_display "$tmp/c.rgb" && cmp -s "$tmp/c.rgb" "$1"; }
differs() { settled "$tmp/d.rgb" && ! cmp -s "$tmp/d.rgb" "$1"; }

# check_keys WHAT [SCREENSHOT]: "7" changes the display, Backspace (C) brings back the
# first one; F1 opens the options (captured into SCREENSHOT when given), Alt+C (Cancel)
# closes them. `opened` tests for the dialog.
check_keys() {
    local what=$1
    poll 20 settled "$tmp/start.rgb" || fail "$what: the display never settled"
    key "$KEY_7"
    poll 10 differs "$tmp/start.rgb" || fail "$what: the 7 key did not reach the display"
    key "$KEY_BACKSPACE"
    poll 10 shows "$tmp/start.rgb" || fail "$what: Backspace did not reset the display"
    key "$KEY_F1"
    poll 10 opened || fail "$what: F1 did not open the options"
    [[ -z ${2:-} ]] || capture "$shots/$2"
    key "$KEY_ALT_C"
    poll 10 eval '! opened' || fail "$what: Alt+C did not close the options"
}

# capture FILE: the whole screen, once two captures agree (the shell fades windows in
# and out).
screen() {
    rm -f "$tmp/screens"/*.png
    (cd "$tmp/screens" && timeout 20 weston-screenshooter >/dev/null 2>&1) &&
        mv "$tmp/screens"/*.png "$1"
}
still() {
    screen "$tmp/s1.png" && sleep 0.2 && screen "$tmp/s2.png" &&
        [[ "$(compare -metric AE "$tmp/s1.png" "$tmp/s2.png" null: 2>&1)" == 0 ]]
}
capture() {
    poll 20 still || fail "the screen did not settle for $1"
    mv "$tmp/s2.png" "$1"
}

# --- natively -----------------------------------------------------------------------------

# check_native WHAT: the main window is a Wayland window of its size, under the desktop
# entry's name, and takes keys.
check_native() {
    local what=$1 shot=${2:-} geometry
    wid=
    poll 20 eval 'geometry=$(native Quillon)' || fail "$what: no Wayland window 'Quillon' of $app_id: $(cat "$dir.log")"
    [[ ${geometry#* * } == "104 171" ]] || fail "$what: the window is ${geometry#* * }, not 104 171"
    if [[ $mode == xwayland ]]; then
        x_window Quillon >/dev/null && fail "$what: an X window too"
    fi
    opened() { native Options >/dev/null; }
    check_keys "$what" "$shot"
}

# check_no_portal: with a show/hide key stored and no GlobalShortcuts portal (no session
# bus here), the program starts, and "Show/hide key…" (the Menu key opens the display's
# menu; Up four times wraps round to the entry) shows the dialog with its sentence, whose
# line makes it taller than the field and buttons alone; Enter stores nothing.
readonly KEY_MENU=127 KEY_UP=103 KEY_ENTER=28
check_no_portal() {
    step "natively, a stored show/hide key and no portal"
    prepare no-portal
    printf 'HotKey=Ctrl+Alt+Q\r\n' >>"$dir/options.txt"
    local before geometry
    before=$(sha256sum <"$dir/options.txt")
    launch
    poll 20 eval 'native Quillon >/dev/null' || fail "no portal: no window: $(cat "$dir.log")"
    poll 20 settled "$tmp/start.rgb" || fail "no portal: the display never settled"
    key "$KEY_MENU" "$KEY_UP" "$KEY_UP" "$KEY_UP" "$KEY_UP" "$KEY_ENTER"
    poll 10 eval 'geometry=$(native "Show/hide key")' ||
        fail "no portal: \"Show/hide key…\" showed no dialog: $(cat "$dir.log")"
    capture "$shots/wayland-no-portal.png"
    read -r _ _ _ h <<<"$geometry"
    ((h > 110)) || fail "no portal: the dialog is $h high: no sentence under the field"
    key "$KEY_ENTER"
    poll 10 eval '! native "Show/hide key" >/dev/null' || fail "no portal: Enter left the dialog open"
    kill -0 "$app_pid" || fail "no portal: the program ended"
    [[ "$(sha256sum <"$dir/options.txt")" == "$before" ]] || fail "no portal: something was stored"
    stop
}

if [[ $mode == wayland ]]; then
    step "natively, stay-on-top on but no X server"
    prepare native
    launch
    check_native "without X" wayland-native.png
    stop
    check_no_portal
    echo "PASS"
    exit 0
fi

# --- with XWayland ------------------------------------------------------------------------

step "stay-on-top on: an X client, through a recording proxy"
# xtrace passes the program's X requests on and writes them down: the stay-on-top
# request reaches the X server even where weston's window manager drops it.
# Its display number must stay its own: clients try a number's abstract socket before
# its file, and xtrace listens on the file only. The X servers that choose their own
# number (Xvfb -displayfd, weston's XWayland) take the lowest one free, and the headless
# run's fake servers every free one below 200, so the proxy's lie far above them. Its
# lock file, made only where none is (as weston makes its own), keeps the proxies of
# runs in parallel apart and weston off it.
proxy=
for ((n = 600; n < 700; n++)); do
    [[ ! -e /tmp/.X11-unix/X$n ]] || continue
    ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || continue
    if (set -o noclobber && printf '%10d\n' "$$" >"/tmp/.X$n-lock") 2>/dev/null; then
        proxy=:$n
        # xtrace leaves its socket behind when it is stopped.
        leftovers+=("/tmp/.X$n-lock" "/tmp/.X11-unix/X$n")
        break
    fi
done
[[ -n $proxy ]] || fail "no free display number for the proxy"
prepare xwayland
launch DISPLAY="$x_display" -- xtrace -n -d "$x_display" -D "$proxy" -o "$tmp/xtrace.log" --
poll 20 eval 'wid=$(x_window Quillon)' || fail "no X window 'Quillon': $(cat "$dir.log")"
[[ "$(x_size "$wid")" == "104 171" ]] || fail "the X window is $(x_size "$wid"), not 104 171"
native Quillon >/dev/null && fail "a Wayland window too"
# Before mapping, the window asks for the above state.
hex=$(printf '0x%08x' "$wid")
awk -v w="window=$hex" '
    index($0, "ChangeProperty") && index($0, w) && index($0, "_NET_WM_STATE\"") &&
        index($0, "_NET_WM_STATE_ABOVE") { above = 1 }
    index($0, "MapWindow") && index($0, w) { exit !above }
    END { if (!above) exit 1 }' "$tmp/xtrace.log" ||
    fail "the X window was not mapped with _NET_WM_STATE_ABOVE"
# shellcheck disable=SC2317 # called by check_keys
opened() { x_window Options >/dev/null; }
check_keys "with XWayland" wayland-xwayland.png
stop
wid=

step "stay-on-top off: natively, though X is there"
prepare native-off
set_option Ontop 0
launch DISPLAY="$x_display"
check_native "stay-on-top off"
stop

step "the user's QT_QPA_PLATFORM stands"
prepare native-chosen
launch DISPLAY="$x_display" QT_QPA_PLATFORM=wayland
check_native "QT_QPA_PLATFORM=wayland"
stop
echo "PASS"
