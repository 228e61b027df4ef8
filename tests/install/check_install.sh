#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves it, and starts the installed
# launcher the way a new user of the package would.
# Usage: check_install.sh BUILD_DIR DATA_DIR
set -euo pipefail
shopt -s extglob
build=$1
data=$2
files=(options.txt armour.txt shields.txt weapons.txt readme.txt)

tmp=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "--- $*"; }

step "installed files"
cmake --install "$build" --prefix "$tmp/staged" >/dev/null
# The launcher finds everything relative to itself, so a moved tree still works.
mv "$tmp/staged" "$tmp/prefix"
prefix=$tmp/prefix
program=$prefix/libexec/quillon/quillon
[[ -x $prefix/bin/quillon ]] || fail "no launcher in bin/"
[[ -x $program ]] || fail "no program in libexec/quillon/"
for f in "${files[@]}"; do
    cmp -s "$data/$f" "$prefix/share/quillon/$f" || fail "share/quillon/$f differs from data/$f"
done
desktop-file-validate "$prefix/share/applications/org.example.quillon.desktop" ||
    fail "the desktop entry does not validate"
grep -qx 'Exec=quillon' "$prefix/share/applications/org.example.quillon.desktop" ||
    fail "the desktop entry does not start the launcher"
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/quillon.png
    [[ "$(identify -format '%m %w %h %A' "$icon")" == "PNG $size $size "@(True|Blend) ]] ||
        fail "$icon is not a $size x $size PNG with transparency"
done
# The 32-pixel icon is the program's own picture, pixel for pixel; its corner is clear.
[[ "$(convert "$prefix/share/icons/hicolor/32x32/apps/quillon.png" -format '%[pixel:p{0,0}]' info:)" == srgba\(0,0,0,0\) ]] ||
    fail "the icon's corner is not transparent"
installed_sums=$(cd "$prefix" && find . -type f -print0 | sort -z | xargs -0 sha256sum)

# start [VAR=VALUE...]: runs the launcher with a clean environment plus those
# variables, and waits until the program runs in its working folder; sets pid and
# folder.
start() {
    env -i PATH="$PATH" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp/runtime" "$@" \
        "$prefix/bin/quillon" >"$tmp/out.log" 2>&1 &
    pid=$!
    local i
    for ((i = 0; i < 100; i++)); do
        if [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$program" ]]; then
            folder=$(readlink "/proc/$pid/cwd")
            sleep 0.5
            kill -0 "$pid" 2>/dev/null || fail "the program ended at once: $(cat "$tmp/out.log")"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "the launcher ended: $(cat "$tmp/out.log")"
        sleep 0.1
    done
    fail "the program did not start within 10 s"
}
stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}
mkdir -m 700 "$tmp/runtime"

step "first start seeds the user's folder"
home=$tmp/home
mkdir "$home"
start HOME="$home"
work=$home/.local/share/quillon
[[ $folder == "$work" ]] || fail "the program runs in $folder, not $work"
stop
for f in "${files[@]}"; do
    cmp -s "$data/$f" "$work/$f" || fail "$f was not seeded"
    [[ -w $work/$f ]] || fail "the seeded $f is not writable"
done

step "later starts keep the user's files and bring back missing ones"
printf 'ArmourHQ=7\r\n' >"$work/options.txt"
rm "$work/weapons.txt"
start HOME="$home"
stop
[[ "$(cat "$work/options.txt")" == $'ArmourHQ=7\r' ]] || fail "the user's options.txt was overwritten"
cmp -s "$data/weapons.txt" "$work/weapons.txt" || fail "the missing weapons.txt was not copied again"

step "the folder follows XDG_DATA_HOME and QUILLON_HOME"
start HOME="$home" XDG_DATA_HOME="$tmp/xdg"
[[ $folder == "$tmp/xdg/quillon" ]] || fail "with XDG_DATA_HOME the program runs in $folder"
stop
start HOME="$home" XDG_DATA_HOME="relative/path"
[[ $folder == "$work" ]] || fail "a relative XDG_DATA_HOME was not ignored: $folder"
stop
start HOME="$home" QUILLON_HOME="$tmp/with space"
[[ $folder == "$tmp/with space" ]] || fail "with QUILLON_HOME the program runs in $folder"
stop
cmp -s "$data/readme.txt" "$tmp/with space/readme.txt" || fail "QUILLON_HOME was not seeded"

step "no home folder"
status=0
env -i PATH="$PATH" "$prefix/bin/quillon" >"$tmp/out.log" 2>&1 || status=$?
((status == 1)) || fail "without HOME the launcher ended with status $status"
grep -q 'HOME is not set' "$tmp/out.log" || fail "without HOME: $(cat "$tmp/out.log")"

step "the installed tree is never written"
[[ "$(cd "$prefix" && find . -type f -print0 | sort -z | xargs -0 sha256sum)" == "$installed_sums" ]] ||
    fail "running the launcher changed the installed files"
echo "PASS"
