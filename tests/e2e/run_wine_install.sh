#!/usr/bin/env bash
# The Windows installer under Wine, on a private X server with openbox, as a player
# meets it: a silent install into a fresh Wine prefix, the program started from its
# Start-menu shortcut, a reinstall over a changed options.txt, and the uninstall.
# Usage: run_wine_install.sh SETUP_EXE WINE64 WORK_FOLDER
#   WORK_FOLDER is made afresh; the Wine prefix lives in it.
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

setup=$(realpath "$1")
wine=$2
work=$3
[[ -f $setup ]] || {
    echo "FAIL: no installer at $setup (scripts/windows.sh writes it)" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
tmp=$(realpath "$work")
pids=()
step() { echo "--- $*"; }
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export WINEPREFIX=$tmp/prefix HOME=$tmp/home WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries or file associations on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
wineserver=$(dirname "$(command -v "$wine")")/wineserver
# On the way out the prefix's processes end before the X server does.
trap '"$wineserver" -k 2>/dev/null || true; kill_started; reap_started' EXIT
trap 'exit 130' INT TERM

start_x_server
unset QT_QPA_PLATFORM
step "X server on $DISPLAY"
openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
pids+=("$!")
poll 30 test -e "$tmp/wm-ready" || fail "openbox did not start: $(cat "$tmp/openbox.log")"

step "a fresh Wine prefix"
"$wine" wineboot --init >"$tmp/wineboot.log" 2>&1 || fail "wineboot: $(cat "$tmp/wineboot.log")"
"$wineserver" -w

# unix_path WINDOWS_PATH: the host's path of a path inside the prefix.
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# windows_env NAME: a variable of the Windows environment, such as APPDATA.
windows_env() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

appdata_w=$(windows_env APPDATA)
programs_w=$(windows_env LOCALAPPDATA)\\Programs\\Quillon
data=$(unix_path "$appdata_w\\Quillon")
program=$(unix_path "$programs_w")
shortcut=$(unix_path "$appdata_w\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon.lnk")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon'
data_files=(options.txt readme.txt armour.txt shields.txt weapons.txt)

install() {
    "$wine" "$setup" /S >"$tmp/setup.log" 2>&1 || fail "the silent install failed: $(cat "$tmp/setup.log")"
    "$wineserver" -w
}

# link_working_dir LNK: the working folder a shortcut file names (its StringData).
link_working_dir() {
    python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 0x14)[0]
pos = 0x4C
if flags & 0x01:  # an item id list
    pos += 2 + struct.unpack_from("<H", data, pos)[0]
if flags & 0x02:  # link info
    pos += struct.unpack_from("<I", data, pos)[0]
unicode = flags & 0x80
for bit in (0x04, 0x08, 0x10):  # name, relative path, working folder
    if not flags & bit:
        if bit == 0x10:
            sys.exit("no working folder")
        continue
    count = struct.unpack_from("<H", data, pos)[0]
    size = count * 2 if unicode else count
    text = data[pos + 2:pos + 2 + size].decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
    pos += 2 + size
    if bit == 0x10:
        print(text)
EOF
}

# start_from_shortcut: the program as the Start menu starts it, through the shortcut;
# sets win to its main window once that shows.
start_from_shortcut() {
    "$wine" start "$appdata_w\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon.lnk" \
        >"$tmp/start.log" 2>&1 || fail "start: $(cat "$tmp/start.log")"
    poll 60 eval '[[ -n $(xdotool search --onlyvisible --name "^Quillon\$" 2>/dev/null) ]]' ||
        fail "no Quillon window after starting the shortcut"
    win=$(xdotool search --onlyvisible --name '^Quillon$' | head -n 1)
}

# stop_program: ends every process of the prefix, the program among them.
stop_program() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
}

window_size() { xwininfo -id "$win" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}'; }
above() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

step "silent install"
install
[[ -f $program/quillon.exe ]] || fail "no quillon.exe in $program"
[[ -f $program/uninstall.exe ]] || fail "no uninstaller in $program"
[[ -f $program/platforms/qwindows.dll ]] || fail "no platform plugin in $program"
for f in "${data_files[@]}"; do
    [[ -f $data/$f ]] || fail "no $f in the data folder $data"
    [[ -s $data/$f ]] || fail "$f in the data folder is empty"
    [[ -e $program/$f ]] && fail "$f lies in the program folder too"
done
[[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"
link_dir=$(link_working_dir "$shortcut") || fail "the shortcut names no working folder"
[[ ${link_dir,,} == "${appdata_w,,}\\quillon" ]] ||
    fail "the shortcut starts in '$link_dir', not in $appdata_w\\Quillon"
"$wine" reg query "$uninstall_key" >"$tmp/reg.txt" 2>&1 || fail "no uninstall entry under HKCU"
grep -q 'DisplayName.*Quillon' "$tmp/reg.txt" || fail "the uninstall entry has no name: $(cat "$tmp/reg.txt")"
grep -qi 'UninstallString.*uninstall.exe' "$tmp/reg.txt" || fail "the uninstall entry names no uninstaller"

step "started from the shortcut, in the data folder"
WINEDEBUG=+loaddll start_from_shortcut
# Every library and plugin in the program's folder is loaded, and none is missing.
program_w=$("$wine" winepath -w "$program" 2>/dev/null | tr -d '\r')
libraries=$(python3 "$(dirname "${BASH_SOURCE[0]}")/wine_loaded.py" "$tmp/start.log" "$program_w" "$program")
[[ -z $libraries ]] || fail "the program folder's libraries and those loaded differ: $libraries"
size=$(window_size)
[[ $size == 104x171 ]] || fail "the main window is $size, not 104x171"
# The supplied options ask to stay on top.
poll 20 above || fail "the window does not ask to stay above others (Ontop=1)"
stop_program

step "a reinstall keeps a changed options.txt"
sed -i 's/^Ontop=1\r\?$/Ontop=0/' "$data/options.txt"
grep -q '^Ontop=0' "$data/options.txt" || fail "could not change options.txt"
changed=$(sha256sum <"$data/options.txt")
install
[[ $(sha256sum <"$data/options.txt") == "$changed" ]] || fail "the reinstall replaced options.txt"
# The program reads the changed file: started where the shortcut says, it does not ask
# to stay on top now.
start_from_shortcut
size=$(window_size)
[[ $size == 104x171 ]] || fail "after the reinstall the main window is $size"
sleep 1
above && fail "the program ignored the changed options.txt: still on top"
stop_program

step "uninstall"
saved=$(cd "$data" && sha256sum "${data_files[@]}")
"$wine" "$program/uninstall.exe" /S >"$tmp/uninstall.log" 2>&1 || fail "the uninstaller failed"
# The uninstaller runs from a copy of itself in the temporary folder.
poll 60 eval '[[ ! -e $program/quillon.exe && ! -e $program/uninstall.exe ]]' ||
    fail "the uninstall left the program: $(ls -R "$program")"
"$wineserver" -w
[[ ! -e $program ]] || fail "the uninstall left the program folder: $(ls -R "$program")"
[[ ! -e $shortcut ]] || fail "the uninstall left the shortcut"
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall left its HKCU entry"
[[ $(cd "$data" && sha256sum "${data_files[@]}") == "$saved" ]] ||
    fail "the uninstall changed the player's data in $data"
echo "PASS"
