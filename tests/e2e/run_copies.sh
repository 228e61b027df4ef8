#!/usr/bin/env bash
# Copies of the program sharing one folder, driven by real keys on private X servers
# (the first with openbox, the others without a window manager):
#   - three copies, side by side, save options (each an ingot value of its own in the
#     options dialog; one also an opacity, one "Keep this place") and add lines to the
#     kept tape for a minute: no copy ever finds a value of its own undone by another,
#     and at the end every line is in tape.txt once and every last value in options.txt;
#   - on a full disk (a small tmpfs) 5 + 6 Enter with "Keep the tape" on gives 11, the
#     failure's box having taken none of the keys, with openbox and without a window
#     manager.
# Usage: run_copies.sh QUILLON_BINARY DATA_DIR [SECONDS]
# shellcheck disable=SC2016
set -euo pipefail

app=$(realpath "$1")
data=$(realpath "$2")
seconds=${3:-60}
tmp=$(mktemp -d)
pids=()
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit
start_x_server
start_openbox

# prepare FOLDER [LINE...]: the data files in FOLDER, with keys on, "Keep Quillon on
# top" off and the lines appended to options.txt; sets dir.
prepare() {
    dir=$1
    shift
    mkdir -p "$dir"
    cp "$data"/{options.txt,readme.txt,armour.txt,shields.txt,weapons.txt} "$dir/"
    sed -i -E 's/^Ontop=[^\r]*/Ontop=0/; s/^Keys=[^\r]*/Keys=1/' "$dir/options.txt"
    local line
    for line in "$@"; do printf '%s\r\n' "$line" >>"$dir/options.txt"; done
}
# launch NAME: a copy started in $dir, its process id in pid_NAME and its main window
# in wid_NAME.
launch() {
    (cd "$dir" && exec "$app") >"$tmp/$1.log" 2>&1 &
    local pid=$! wid=""
    pids+=("$pid")
    poll 10 eval 'wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Quillon\$" 2>/dev/null | head -n1); [[ -n $wid ]]' ||
        fail "$1: no Quillon window within 10 s: $(cat "$tmp/$1.log")"
    printf -v "pid_$1" %s "$pid"
    printf -v "wid_$1" %s "$wid"
}
# activate WINDOW: the window raised and given the keyboard.
activate() {
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    poll 10 has_focus "$1" || fail "window $1 did not take the keyboard"
}
# The windows of a process other than its main window and the tape: a menu, a dialog,
# a box.
others_of() {
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | grep -vx "$3" || true
}
gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# tape_count NUMBER: how many lines of tape.txt hold the number, alone or after "+ ".
tape_count() {
    awk -F'\t' -v n="$1" '$2 == n || $2 == "+ " n {c++} END {print c + 0}' "$dir/tape.txt"
}
value_of() { tr -d '\r' <"$dir/options.txt" | awk -F= -v n="$1" '$1 == n {print $2; exit}'; }

# The copies run side by side, each on an X server of its own, so that their saves
# overlap in time as those of players with a copy each would; each is driven by its own
# keys. One folder holds their files, options.txt padded with comment lines so that each
# save takes long enough to meet another's.
step "three copies in one folder for $seconds s"
shared=$tmp/shared
prepare "$shared" KeepTape=1 KeepPlace=1 WindowLeft=300 WindowTop=200
for ((i = 0; i < 5000; i++)); do printf '; a note of the user'"'"'s, line %d\r\n' "$i"; done >>"$shared/options.txt"
dir=$shared
displays=()
for n in a b c; do
    if [[ $n == a ]]; then
        displays+=("$DISPLAY")
    else
        mkdir "$tmp/x-$n"
        start_xvfb "$tmp/x-$n" 1024x768x24 || fail "no X server for copy $n"
        pids+=("$xvfb_pid")
        displays+=("$DISPLAY")
    fi
    launch "$n"
done

# drive NAME FIELD MENU: the copy's turns until the time is up. Each turn adds a line
# (a number of its own, then "+"), sets the ingot value FIELD stops after OK in the
# options dialog, and for MENU "opacity" chooses the next opacity, for "place" ticks or
# unticks "Keep this place", both by keys in the display's menu (Shift+F10). After every
# save the copy's own values are all in options.txt: no other copy wrote one back.
# Writes its numbers to NAME.numbers and its values to NAME.values.
drive() {
    local n=$1 field=$2 menu=$3 pid wid round=0 value option dlg keep=1 i
    eval "pid=\$pid_$n wid=\$wid_$n"
    declare -A mine=()
    local -a opacity=(90 75 50 100)
    case $field in 3) option=ARHQ ;; 4) option=ARMQ ;; 5) option=ARLQ ;; esac
    : >"$tmp/$n.numbers"
    check() {
        local name
        for name in "${!mine[@]}"; do
            [[ $(value_of "$name") == "${mine[$name]}" ]] ||
                fail "copy $n, turn $round, after $1: $name is '$(value_of "$name")', this copy's last was ${mine[$name]}"
        done
    }
    while ((SECONDS < end)); do
        round=$((round + 1))
        activate "$wid"
        value=$(case $n in a) echo $((1000000 + round)) ;; b) echo $((2000000 + round)) ;; c) echo $((3000000 + round)) ;; esac)
        xdotool type --delay 15 "$value"
        xdotool key plus
        echo "$value" >>"$tmp/$n.numbers"

        xdotool key F1
        dlg=""
        poll 10 eval 'dlg=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Options\$" 2>/dev/null | head -n1); [[ -n $dlg ]]' ||
            fail "copy $n, turn $round: F1 opened no options dialog"
        activate "$dlg"
        # It first opens on Help with OK focused: Ingots is two pages on. Later it opens
        # as it closed, on the field.
        if ((round == 1)); then
            xdotool key ctrl+Tab ctrl+Tab
            for ((i = 0; i < field; i++)); do xdotool key Tab; done
        fi
        value=$((round % 100))
        xdotool key ctrl+a
        xdotool type "$value"
        xdotool key Return
        poll 10 gone "$dlg" || fail "copy $n, turn $round: the options dialog stayed open"
        mine[$option]=$value
        check "its OK"

        case $menu in
        opacity)
            value=${opacity[round % 4]}
            local -a keys=(Up Up Up Up Up Right)
            case $value in 90) keys+=(Down) ;; 75) keys+=(Down Down) ;; 50) keys+=(Down Down Down) ;; esac
            activate "$wid"
            xdotool key shift+F10
            sleep 0.2
            xdotool key "${keys[@]}" Return
            mine[Opacity]=$value
            poll 10 eval '[[ $(value_of Opacity) == "$value" ]]' ||
                fail "copy $n, turn $round: Opacity $value was not stored"
            check "its opacity"
            ;;
        place)
            activate "$wid"
            xdotool key shift+F10
            sleep 0.2
            xdotool key Up Up Return
            keep=$((1 - keep))
            mine[KeepPlace]=$keep
            poll 10 eval '[[ $(value_of KeepPlace) == "$keep" ]]' ||
                fail "copy $n, turn $round: KeepPlace $keep was not stored"
            check "its Keep this place"
            ;;
        esac
    done
    for option in "${!mine[@]}"; do echo "$option=${mine[$option]}"; done >"$tmp/$n.values"
}
end=$((SECONDS + seconds))
drivers=()
i=0
for n in a b c; do
    case $n in a) args=(3 opacity) ;; b) args=(4 place) ;; c) args=(5 none) ;; esac
    DISPLAY=${displays[i]} drive "$n" "${args[@]}" >"$tmp/drive-$n.log" 2>&1 &
    drivers+=("$!")
    i=$((i + 1))
done
failed=0
for i in 0 1 2; do wait "${drivers[i]}" || failed=1; done
((failed == 0)) || fail "$(cat "$tmp"/drive-*.log)"

# Every copy ends with its close box.
i=0
for n in a b c; do
    eval "wid=\$wid_$n pid=\$pid_$n"
    export DISPLAY=${displays[i]}
    i=$((i + 1))
    xdotool mousemove --window "$wid" 95 9 click 1
    poll 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "copy $n did not end at its close box"
done
export DISPLAY=${displays[0]}
turns=0
for n in a b c; do
    while read -r number; do
        turns=$((turns + 1))
        count=$(tape_count "$number")
        ((count == 1)) || fail "tape.txt holds $number $count times"
    done <"$tmp/$n.numbers"
    while IFS='=' read -r option value; do
        [[ $(value_of "$option") == "$value" ]] ||
            fail "$option is '$(value_of "$option")' at the end, copy $n's last was $value"
    done <"$tmp/$n.values"
done
step "$turns turns, every line once and every last value in place"
leftover=$(find "$shared" -name '*.tmp' | head -n1)
[[ -z $leftover ]] || fail "a temporary file was left: $leftover"

# full_disk_typing NAME: on the display set, 5 + 6 Enter with "Keep the tape" on, in a
# folder of the full disk, gives 11: the box of the failure takes none of the keys.
full_disk_typing() {
    local name=$1 pid_full="" wid_full=""
    rm -f "$disk/filler"
    prepare "$disk/$name" KeepTape=1
    launch "$name"
    eval "pid_full=\$pid_$name wid_full=\$wid_$name"
    poll 10 test -s "$disk/$name/tape.txt" || fail "$name: the start wrote no rule to tape.txt"
    # A line of another copy's that ends tape.txt at a page's end, then a file that takes
    # the rest of the disk: the next line needs a page the disk does not have.
    size=$(stat -c %s "$disk/$name/tape.txt")
    pad=$(((4096 - size % 4096) % 4096))
    ((pad >= 2)) || pad=$((pad + 4096))
    printf '%s\n' "$(head -c $((pad - 1)) /dev/zero | tr '\0' x)" >>"$disk/$name/tape.txt"
    dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
    activate "$wid_full"
    xdotool key --delay 80 5 plus 6 Return
    # The display, read back through the clipboard: Ctrl+C copies it.
    sleep 0.5
    xdotool key ctrl+c
    poll 5 eval '[[ $(xclip -o -selection clipboard 2>/dev/null) == 11 ]]' ||
        fail "$name: the display shows '$(xclip -o -selection clipboard 2>/dev/null)', not 11"
    poll 10 eval '[[ -n $(others_of "$pid_full" "^Quillon\$" "$wid_full") ]]' ||
        fail "$name: no box said the tape could not be kept"
    has_focus "$wid_full" || fail "$name: the box took the keyboard: $(xdotool getwindowfocus)"
    kill "$pid_full"
    wait "$pid_full" 2>/dev/null || true
}

disk=$tmp/disk
mkdir "$disk"
if mount -t tmpfs -o size=64k,mode=0755 quillon-full "$disk" 2>/dev/null; then
    trap 'kill_started; reap_started; umount -l "$disk" 2>/dev/null || true; rm -rf "$tmp"' EXIT
    step "5 + 6 Enter on a full disk with the tape kept, with openbox"
    export DISPLAY=${displays[0]}
    full_disk_typing openbox
    step "the same without a window manager"
    export DISPLAY=${displays[1]}
    full_disk_typing bare
    export DISPLAY=${displays[0]}
else
    echo "SKIP: a small tmpfs cannot be mounted here (root and a mount namespace are needed)"
fi
echo "copies: all checks passed"
