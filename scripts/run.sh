#!/usr/bin/env bash
# Builds Quillon and starts it in run/, a working folder seeded from a copy of data/
# (the program rewrites options.txt, and data/ must stay as shipped). Without a
# display it runs on a virtual one, saves a screenshot and ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

display=false
[[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] && display=true
if $display; then
    "$root/scripts/setup.sh" program
else
    "$root/scripts/setup.sh" program virtual-display
fi

work="$root/run"
mkdir -p "$work"
# The data files are those the program's table names.
while read -r kind _ f; do
    if [[ $kind == file && ! -e $work/$f ]]; then
        cp "$root/data/$f" "$work/$f"
    fi
done <"$root/core/table.txt"
cd "$work"

if $display; then
    exec "$root/build/quillon"
fi

# No display: a virtual one, the program on it, a screenshot, and a clean end.
tmp=$(mktemp -d)
xvfb_pid='' app=''
cleanup() {
    if [[ -n $app ]]; then kill "$app" 2>/dev/null || true; fi
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime

# shellcheck source=xvfb.sh
source "$root/scripts/xvfb.sh"
start_xvfb "$tmp" 640x480x24
QT_QPA_PLATFORM=xcb "$root/build/quillon" >"$tmp/quillon.log" 2>&1 &
app=$!

# The main window, once mapped; Qt's other top-level windows stay unmapped.
window=''
for _ in $(seq 100); do
    window=$(xwininfo -root -children 2>/dev/null |
        awk '$2 == "\"Quillon\":" {print $1}' | while read -r id; do
            xwininfo -id "$id" | grep -q 'Map State: IsViewable' && echo "$id" && break
        done) || true
    [[ -n $window ]] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $window ]]; then
    echo "Quillon did not show its window on the virtual display:" >&2
    cat "$tmp/quillon.log" >&2
    exit 1
fi
sleep 0.5 # its first paint
shot="$work/quillon-screenshot.png"
import -window "$window" "$shot"
cat <<EOF
No display here: Quillon ran on a virtual one; screenshot saved to $shot
To use it, run the same command where there is a display (a desktop session, or ssh -X):
    bash $root/scripts/run.sh
or, once built, start the program in its working folder yourself:
    cd $work && $root/build/quillon
EOF
