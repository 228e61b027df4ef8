#!/usr/bin/env bash
# Reads the real program through AT-SPI, as a screen reader does, on a private X server
# with a private D-Bus session bus, and types its keys there with xdotool.
# Usage: run_a11y.sh QUILLON_BINARY DATA_DIR
set -euo pipefail

app=$(realpath "$1")
data=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

tmp=$(mktemp -d)
pids=()
bus_group=""

cleanup() {
    kill_started
    # The bus starts the accessibility services itself; they share its process group.
    [[ -z $bus_group ]] || kill -- "-$bus_group" 2>/dev/null || true
    reap_started
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/setup.sh installs it)"
start_x_server
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# A session bus in a process group of its own (setsid keeps the process id, as a
# background job is no group leader), so the services it starts end with it.
setsid dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" >"$tmp/bus.log" 2>&1 &
bus_group=$!
poll 20 test -s "$tmp/bus" || fail "no D-Bus session bus: $(cat "$tmp/bus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus")
export DBUS_SESSION_BUS_ADDRESS

# Qt joins the accessibility bus only once someone has started it: start it first.
a11y_bus() {
    timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | grep -q 'string "'
}
poll 20 a11y_bus || fail "the accessibility bus did not start: $(cat "$tmp/bus.log")"

mkdir "$tmp/work"
cp "$data"/{options.txt,readme.txt,armour.txt,shields.txt,weapons.txt} "$tmp/work/"
(cd "$tmp/work" && exec "$app") >"$tmp/quillon.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

# The system Python: the accessibility bindings are a Debian package.
timeout 100 /usr/bin/python3 "$here/a11y_check.py" 20 ||
    fail "the accessibility check failed (program output: $(cat "$tmp/quillon.log"))"

# The program opens the session bus on a thread of its own while it starts; the screen
# reader bridge must have taken that connection, not opened a second one.
bus_call() {
    timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}"
}
connections=0
for name in $(bus_call ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
    # A name may be gone by the time it is asked about.
    owner=$(bus_call GetConnectionUnixProcessID "string:$name" 2>/dev/null |
        awk '/uint32/ {print $2}') || true
    [[ $owner != "$app_pid" ]] || connections=$((connections + 1))
done
[[ $connections == 1 ]] || fail "the program holds $connections session bus connections, not one"
