#!/usr/bin/env bash
# scripts/run.sh on a machine without a display, where other X servers already hold
# display numbers: fake ones on every free number below 200, which record each client
# that connects. The script must show the program on a server of its own, never talk to
# one of those, and save a screenshot of the program's window.
# Usage: run_headless.sh SOURCE_DIR QUILLON_BINARY
set -euo pipefail

src=$(realpath "$1")
app=$(realpath "$2")

tmp=$(mktemp -d)
pids=()

# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
end_started_on_exit

# The scripts around the program already built; the set-up has nothing left to do.
tree=$tmp/tree
mkdir -p "$tree/build"
cp -r "$src/scripts" "$src/data" "$tree/"
mkdir -p "$tree/core"
cp "$src/core/table.txt" "$tree/core/"
printf '#!/bin/sh\n' >"$tree/scripts/setup.sh"
chmod +x "$tree/scripts/setup.sh"
ln -s "$app" "$tree/build/quillon"

# The servers' listening sockets, where X clients look first. Numbers a real server
# holds already are skipped; they are somebody else's too.
python3 - "$tmp/contacted" "$tmp/held" <<'EOF' &
import select, socket, sys

contacted, held = sys.argv[1], sys.argv[2]
sockets = {}
for number in range(200):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.bind(f"\0/tmp/.X11-unix/X{number}")
    except OSError:
        s.close()
        continue
    s.listen()
    sockets[s] = number
with open(held, "w") as f:
    f.write(f"{len(sockets)}\n")
while True:
    for s in select.select(list(sockets), [], [])[0]:
        s.accept()[0].close()
        with open(contacted, "a") as f:
            f.write(f":{sockets[s]}\n")
EOF
pids+=($!)
poll 20 test -s "$tmp/held" || fail "the fake servers did not start"
echo "--- fake X servers on $(cat "$tmp/held") display numbers"

status=0
out=$(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 bash "$tree/scripts/run.sh" 2>&1) ||
    status=$?
echo "$out"
[[ ! -s $tmp/contacted ]] || fail "run.sh talked to another server: $(sort -u "$tmp/contacted" | tr '\n' ' ')"
((status == 0)) || fail "run.sh ended with status $status"

shot=$(grep -o '/[^ ]*\.png' <<<"$out" | head -n1) || fail "run.sh named no screenshot"
[[ -s $shot ]] || fail "no screenshot at $shot"
size=$(identify -format '%wx%h' "$shot")
[[ $size == 104x171 ]] || fail "the screenshot is $size, not the main window"
echo "PASS"
