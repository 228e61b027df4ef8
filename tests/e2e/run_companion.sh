#!/usr/bin/env bash
# The show/hide key and the opacity on a private X server, without a window manager and
# with openbox: another client (xev, standing in for a game) holds the keyboard while the
# key is sent; a second program that holds the key makes the dialog refuse it; what the
# menu stores is applied at the next start.
# Usage: run_companion.sh QUILLON_BINARY DATA_DIR
# shellcheck disable=SC2016
set -euo pipefail

app=$(realpath "$1")
data=$(realpath "$2")
tmp=$(mktemp -d)
pids=()
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit
start_x_server

# prepare NAME [LINE...]: a working folder with the data files, the lines appended to
# options.txt, and "Keep Quillon on top" off, so that the game can cover it; sets dir.
prepare() {
    dir=$tmp/$1
    shift
    mkdir -p "$dir"
    cp "$data"/{options.txt,readme.txt,armour.txt,shields.txt,weapons.txt} "$dir/"
    sed -i -E 's/^Ontop=[^\r]*/Ontop=0/' "$dir/options.txt"
    local line
    for line in "$@"; do printf '%s\r\n' "$line" >>"$dir/options.txt"; done
}
launch() {
    (cd "$dir" && exec "$app") >"$dir.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}
# window_of PID NAME: the first mapped window of that process with that name.
window_of() { windows_of "$@" | head -n1; }
find_main() {
    wid=""
    poll 10 eval 'wid=$(window_of "$app_pid" "^Quillon\$"); [[ -n $wid ]]' ||
        fail "no Quillon window within 10 s"
}
# The property in whole percent. Qt writes 75 % as 0xbfbfbfbf (191 of 255) when it makes
# the window, and as 0.75 of 0xffffffff when the opacity changes afterwards.
opacity_of() { xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null | awk -F' = ' 'NF == 2 {print $2}'; }
opacity_is() {
    local value
    value=$(opacity_of "$1")
    [[ -n $value ]] && (((value * 100 + 2147483647) / 4294967295 == $2))
}
expect_opacity() {
    poll 10 opacity_is "$1" "$2" ||
        fail "$3: _NET_WM_WINDOW_OPACITY is '$(opacity_of "$1")', expected $2"
}
right_click_display() {
    local _
    for _ in 1 2; do
        # From elsewhere: --sync waits for a motion, which a pointer already there never
        # makes.
        xdotool mousemove 1 1 mousemove --sync --window "$wid" 40 25 click 3
        poll 5 eval 'menu=$(window_of "$app_pid" "^$"); [[ -n $menu ]]' && return 0
        xdotool key Escape
    done
    fail "a right click on the display opened no menu"
}
# The menu ends with "Show/hide key…", "Price tape", "Keep this place", "Keep the tape";
# Up from the top wraps round to the last.
menu_keys() {
    right_click_display
    xdotool key "$@"
}
tape_window() { tape=$(window_of "$app_pid" '^Price tape$') && [[ -n $tape ]]; }
# The game: a plain X client (xev, named "game"; it sets no process id) that takes the
# keyboard and covers the screen; its log
# shows every key it receives.
start_game() {
    xev -name game -geometry 1024x768+0+0 >"$tmp/game.log" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
    poll 10 eval 'game=$(xdotool search --onlyvisible --name "^game\$" 2>/dev/null | head -n1); [[ -n $game ]]' ||
        fail "the stand-in game showed no window"
}
game_takes_keyboard() {
    if [[ -n ${wm_pid:-} ]]; then
        timeout 10 xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true
    else
        xdotool windowraise "$game" windowfocus --sync "$game"
    fi
    poll 10 has_focus "$game" || fail "the game did not take the keyboard"
    poll 10 stacked_over "$game" "$wid" || fail "the game is not over Quillon"
}
send_key() { xdotool key --clearmodifiers ctrl+alt+q; }
shown_raised_active() {
    viewable "$wid" && has_focus "$wid" && stacked_over "$wid" "$game" &&
        { [[ -z ${tape:-} ]] || viewable "$tape"; }
}
put_away() { ! viewable "$wid" && { [[ -z ${tape:-} ]] || ! viewable "$tape"; }; }

# toggles: the key brings Quillon up over the game holding the keyboard, puts it away
# when it is active, and brings it up again with the lock keys on; the game never sees
# the key.
toggles() {
    game_takes_keyboard
    send_key
    poll 10 shown_raised_active || fail "$1: the key did not bring Quillon up, raised and active"
    send_key
    poll 10 put_away || fail "$1: the key did not put the active Quillon away"
    if [[ -n ${wm_pid:-} ]]; then xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true; fi
    # With Num Lock and Caps Lock on, the same key.
    xdotool key Num_Lock Caps_Lock
    send_key
    poll 10 shown_raised_active || fail "$1: the key did not bring a minimised Quillon back"
    xdotool key Num_Lock Caps_Lock
    ! grep -q 'keysym 0x71, q' "$tmp/game.log" || fail "$1: the game received the key"
}

# Set by the polls that find them.
game="" dlg="" box=""
root=$(xwininfo -root | awk '/Window id:/{print $4}')
root=$((root))

for wm in none openbox; do
    unset wm_pid tape
    if [[ $wm == openbox ]]; then
        start_openbox
    fi

    step "$wm: the stored key and opacity at start"
    prepare "stored-$wm" "HotKey=Ctrl+Alt+Q" "Opacity=75"
    launch
    find_main
    expect_opacity "$wid" 75 "$wm: the main window at start"
    menu_keys Up Up Up Return # "Price tape"
    poll 10 tape_window || fail "$wm: no price tape"
    expect_opacity "$tape" 75 "$wm: the tape at start"
    start_game
    toggles "$wm"

    step "$wm: a key another program holds is refused"
    first_pid=$app_pid first_wid=$wid
    prepare "second-$wm"
    before=$(sha256sum <"$dir/options.txt")
    launch
    find_main
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    menu_keys Up Up Up Up Return # "Show/hide key…"
    poll 10 eval 'dlg=$(window_of "$app_pid" "^Show/hide key\$"); [[ -n $dlg ]]' ||
        fail "$wm: \"Show/hide key…\" opened no dialog"
    poll 10 has_focus "$dlg" || xdotool windowfocus --sync "$dlg"
    send_key
    sleep 0.3
    xdotool key Return
    poll 10 eval 'box=$(windows_of "$app_pid" "^Quillon\$" | grep -vx "$wid" | head -n1); [[ -n $box ]]' ||
        fail "$wm: no box refused the key"
    # The box's text (which test_companion reads) cannot be read from outside here: Qt
    # copies a box's text with Ctrl+C on Windows only.
    read -r _ _ bw bh < <(geometry "$box")
    [[ "$bw x $bh" != "104 x 171" ]] || fail "$wm: the refusal is no box"
    [[ "$(sha256sum <"$dir/options.txt")" == "$before" ]] || fail "$wm: a refused key was stored"
    kill "$app_pid"
    app_pid=$first_pid wid=$first_wid
    kill "$app_pid" "$game_pid"
    unset tape

    step "$wm: chosen in the menu and the dialog, then applied at the next start"
    if [[ $wm == openbox ]]; then
        prepare "chosen-$wm"
        launch
        find_main
        menu_keys Up Up Up Up Up Right Down Down Return # "Opacity", "75 %"
        expect_opacity "$wid" 75 "$wm: 75 % chosen"
        poll 10 eval 'grep -q "^Opacity=75" "$dir/options.txt"' || fail "$wm: Opacity=75 not stored"
        menu_keys Up Up Up Up Return
        poll 10 eval 'dlg=$(window_of "$app_pid" "^Show/hide key\$"); [[ -n $dlg ]]' ||
            fail "$wm: \"Show/hide key…\" opened no dialog"
        poll 10 has_focus "$dlg" || fail "$wm: the dialog does not have the keyboard"
        send_key
        sleep 0.3
        xdotool key Return
        poll 10 eval 'grep -q "^HotKey=Ctrl+Alt+Q" "$dir/options.txt"' ||
            fail "$wm: the dialog did not store HotKey=Ctrl+Alt+Q"
        xdotool mousemove --window "$wid" 95 9 click 1 # the close box
        poll 10 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "$wm: the program did not end"
        launch
        find_main
        expect_opacity "$wid" 75 "$wm: the chosen opacity at the next start"
        start_game
        toggles "$wm, the chosen key"
        kill "$app_pid" "$game_pid"
    fi
done
echo "companion: all checks passed"
