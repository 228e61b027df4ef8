#!/usr/bin/env bash
# The Windows packages: the zip's and the installer's sizes against the 8 MiB budget and
# against the unpacked folder, then start-up to the final frame under Wine against the
# floor (bench/floor.cpp) built with the same Qt for Windows, both started from the
# unpacked folder on a private Xvfb, with and without openbox.
# Usage: bench/windows.sh [rounds]   (after scripts/windows.sh and a full build/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-12}
dist=$root/build-windows/dist
zip=$(ls "$dist"/Quillon-*-windows-x64.zip)
setup=$(ls "$dist"/Quillon-*-windows-x64-setup.exe)
budget=$((8 * 1024 * 1024))

tmp=$(mktemp -d)
trap '[[ -n ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null; rm -rf "$tmp"' EXIT
(cd "$tmp" && unzip -q "$zip")
folder=$(ls -d "$tmp"/Quillon-*-windows-x64)
unpacked=$(find "$folder" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
size() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
mib() { awk -v a="$1" 'BEGIN {printf "%.2f MiB", a / 1048576}'; }
echo "unpacked folder: $(mib "$unpacked") in $(find "$folder" -type f | wc -l) files"
for package in "$zip" "$setup"; do
    bytes=$(size "$package")
    echo "$(basename "$package"): $(mib "$bytes"), $(ratio "$bytes" "$budget") of the 8 MiB budget," \
        "$(ratio "$bytes" "$unpacked") of the unpacked folder"
done

# Start-up under Wine: the floor beside the program, so both load the same libraries.
cmake --build "$root/build-windows" --target quillon_floor >/dev/null
cp "$root/build-windows/bench/quillon_floor.exe" "$folder/"
export PATH=/usr/lib/wine:$PATH WINEPREFIX=$tmp/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
HOME=$tmp/home wine64 wineboot --init >/dev/null 2>&1
wineserver -w
# One server for every launch, as on Windows, where nothing like it starts per program.
wineserver -p
for name in quillon quillon_floor; do
    printf '#!/bin/sh\nexec wine64 %q\n' "$folder/$name.exe" >"$tmp/$name"
    chmod +x "$tmp/$name"
done
data=$tmp/data
mkdir "$data"
cp "$root"/data/*.txt "$data/"
for flags in "" --desktop; do
    echo "== under Wine ${flags:+(session bus and openbox)}"
    # shellcheck disable=SC2086 # flags: none or one word
    "$root/build/bench/bench_startup" $flags --no-peers "$rounds" "$tmp/quillon" \
        "$tmp/quillon_floor" "$data" | grep -E '^(medians|start-up|frames)'
done
