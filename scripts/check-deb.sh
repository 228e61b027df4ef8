#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 system and starts it there as an
# ordinary user: a fresh debootstrap of bookworm (minbase) in build-package/, the
# package installed with apt and its dependencies, the program shown on a virtual X
# display of this machine. Needs root and network access to the Debian archive; takes a
# few minutes, so it is not part of the test suite.
# Usage: check-deb.sh [PACKAGE.deb]   (built with scripts/package.sh when not given)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
((EUID == 0)) || {
    echo "check-deb.sh needs root (debootstrap and chroot)" >&2
    exit 1
}
deb=${1:-$("$root/scripts/package.sh" | tail -n1)}
deb=$(readlink -f "$deb")
# The Debian archive this machine's own apt configuration uses for bookworm.
# shellcheck disable=SC2016 # the format is apt's, not the shell's
mirror=${DEBIAN_MIRROR:-$(apt-get indextargets --format '$(REPO_URI)' \
    'Release: bookworm' 'Component: main' 'Identifier: Packages' | head -n1)}
[[ -n $mirror ]] || {
    echo "no bookworm source in this machine's apt configuration; set DEBIAN_MIRROR" >&2
    exit 1
}

for p in debootstrap xvfb x11-utils xdotool imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null
done

sys=$root/build-package/bookworm
tmp=$(mktemp -d)
xvfb='' app=''
cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    for m in tmp/.X11-unix dev/pts dev proc; do
        mountpoint -q "$sys/$m" && umount -l "$sys/$m"
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "--- a clean Debian 12 in $sys"
rm -rf "$sys"
debootstrap --variant=minbase bookworm "$sys" "$mirror" >"$tmp/debootstrap.log" ||
    fail "debootstrap: $(tail -n5 "$tmp/debootstrap.log")"
mount -t proc proc "$sys/proc"
mount --bind /dev "$sys/dev"
mount --bind /dev/pts "$sys/dev/pts"
cp /etc/resolv.conf "$sys/etc/resolv.conf"

echo "--- apt install ./$(basename "$deb")"
cp "$deb" "$sys/tmp/"
chroot "$sys" apt-get update -qq
chroot "$sys" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    "/tmp/$(basename "$deb")" >"$tmp/apt.log" 2>&1 || fail "apt: $(tail -n20 "$tmp/apt.log")"
grep -E '^(Setting up|Unpacking) quillon' "$tmp/apt.log" | head -n1
chroot "$sys" dpkg -L quillon | grep -E 'bin/quillon$|\.desktop$|32x32'

echo "--- started by an ordinary user"
chroot "$sys" useradd -m player
mkdir -p "$sys/tmp/.X11-unix"
# shellcheck source=xvfb.sh
source "$root/scripts/xvfb.sh"
start_xvfb "$tmp" 1024x768x24 || fail "no X server"
xvfb=$xvfb_pid
display=$DISPLAY
mount --bind /tmp/.X11-unix "$sys/tmp/.X11-unix"
chroot "$sys" su -l player -c "DISPLAY=$display quillon" >"$tmp/app.log" 2>&1 &
app=$!
wid=
for _ in $(seq 100); do
    wid=$(DISPLAY=$display xdotool search --onlyvisible --name '^Quillon$' 2>/dev/null | head -n1) &&
        [[ -n $wid ]] && break
    sleep 0.1
done
[[ -n $wid ]] || fail "no Quillon window appeared: $(cat "$tmp/app.log")"
geometry=$(DISPLAY=$display xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[[ $geometry == 104x171 ]] || fail "the window is $geometry"
shot=$root/build-package/deb-main-window.png
DISPLAY=$display import -window "$wid" "$shot"
echo "window $geometry shown; screenshot: $shot"
ls "$sys/home/player/.local/share/quillon"
echo "PASS"
