# shellcheck shell=bash
# Shared by the end-to-end scripts; sourced after they set $tmp and the array pids.

# kill_started, reap_started: end everything in pids, newest first, then wait for it.
kill_started() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
}
reap_started() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        wait "${pids[i]}" 2>/dev/null || true
    done
}

# Files outside $tmp that the script made, removed once everything started has ended.
leftovers=()

# end_started_on_exit: on the way out, everything in pids ends, and $tmp and the
# leftovers go.
end_started_on_exit() {
    # shellcheck disable=SC2154 # $tmp is the sourcing script's
    trap 'kill_started; reap_started; rm -f "${leftovers[@]}"; rm -rf "$tmp"' EXIT
    trap 'exit 130' INT TERM
}

fail() {
    echo "FAIL: $*" >&2
    # What the program last launched wrote, often why it never showed.
    [[ -n ${dir:-} && -f $dir.log ]] && { echo "--- program log:"; cat "$dir.log"; } >&2
    exit 1
}

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds or time is up.
poll() {
    local limit=$(($1 * 10))
    shift
    local i
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# A private Xvfb on a free display, with Qt on xcb at scale 1 and its runtime,
# configuration and cache folders in $tmp.
start_x_server() {
    mkdir -m 700 "$tmp/runtime"
    export XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
    start_xvfb "$tmp" 1024x768x24 || fail "no X server"
    pids+=("$xvfb_pid")
}

# viewable WINDOW: mapped, and so on screen.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# top_level WINDOW: the child of the root that holds it (its frame, with a window manager).
top_level() {
    local w=$(($1)) parent top
    top=$(($(xwininfo -root | awk '/Window id:/{print $4}')))
    while parent=$(xwininfo -id "$w" -tree 2>/dev/null | awk '/Parent window id:/{print $4}') &&
        [[ -n $parent ]] && ((parent != 0 && parent != top)); do
        w=$((parent))
    done
    echo "$w"
}
# stacked_over A B: A's top-level window is stacked over B's (xwininfo lists the top first).
stacked_over() {
    local a b id
    a=$(top_level "$1") b=$(top_level "$2")
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
        ((id == a)) && return 0
        ((id == b)) && return 1
    done
    return 1
}
