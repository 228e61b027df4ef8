#!/usr/bin/env bash
# Builds Quillon and starts it in run/, a working folder seeded from a copy of data/
# (the program rewrites options.txt, and data/ must stay as shipped). Without a
# display it runs on a virtual one, saves a screenshot and ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

work="$root/run"
mkdir -p "$work"
for f in options.txt armour.txt shields.txt weapons.txt readme.txt; do
    [[ -e $work/$f ]] || cp "$root/data/$f" "$work/$f"
done
cd "$work"

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    exec "$root/build/quillon"
fi

# No display: a virtual one, the program on it, a screenshot, and a clean end.
export XDG_RUNTIME_DIR=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$root/build/quillon" &
app=$!
sleep 2
shot="$work/quillon-screenshot.png"
DISPLAY=$display import -window root -crop 104x171+268+154 +repage "$shot"
echo "No display here: Quillon ran on a virtual one; screenshot saved to $shot"
