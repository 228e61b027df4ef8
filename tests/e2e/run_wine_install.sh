#!/usr/bin/env bash
# The Windows installer under Wine, on a private X server with openbox, as a player
# meets it: a silent install into a fresh Wine prefix, the program file's manifest and
# subsystem, the program started from its Start-menu shortcut, a reinstall over a changed
# options.txt, an upgrade while Quillon runs, the refusals with nothing changed (a copy
# that does not close, a downgrade, an old Windows), the interactive installer's pages
# and its "Run Quillon", the interactive uninstaller, and the uninstall while Quillon runs.
# Usage: run_wine_install.sh SETUP_EXE WINE64 WORK_FOLDER [HOLDOPEN_EXE]
#   WORK_FOLDER is made afresh; the Wine prefix lives in it. HOLDOPEN_EXE, from the
#   Windows tests' build, holds a file open as another program would.
# Polled conditions are quoted for eval on purpose: they expand at each try.
# shellcheck disable=SC2016
set -euo pipefail

setup=$(realpath "$1")
wine=$2
work=$3
holdopen=${4:-}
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
# Wine's prefix says Windows 7, older than any Windows the installer accepts.
"$wine" winecfg /v win10 >/dev/null 2>&1 || fail "winecfg could not make the prefix Windows 10"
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

here=$(dirname "${BASH_SOURCE[0]}")
version=$(basename "$setup")
version=${version#Quillon-}
version=${version%%-windows*}

# install_status ARGS...: the silent installer's exit code, run with ARGS.
install_status() {
    local status=0
    "$wine" "$setup" /S "$@" >"$tmp/setup.log" 2>&1 || status=$?
    echo "$status"
}

# quillon_window: the main window's id, or nothing while none shows.
quillon_window() { xdotool search --onlyvisible --name '^Quillon$' 2>/dev/null | head -n 1; }
running() { [[ -n $(quillon_window) ]]; }

# open_options: F1 on the main window, and waits for the modal options dialog.
open_options() {
    xdotool windowactivate --sync "$win"
    xdotool key --delay 30 F1
    poll 20 eval '[[ -n $(xdotool search --onlyvisible --name "^Options\$" 2>/dev/null) ]]' ||
        fail "F1 opened no options dialog"
}

# state: everything an install or an uninstall may change: the program's folder, the
# data folder, the shortcut and the HKCU entry.
state() {
    if [[ -d $program ]]; then
        (cd "$program" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
    fi
    (cd "$data" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
    if [[ -e $shortcut ]]; then sha256sum <"$shortcut"; fi
    "$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | sort
}
unchanged() {
    local now
    now=$(state)
    [[ $now == "$1" ]] || fail "$2 changed files:
$(diff <(echo "$1") <(echo "$now"))"
}

check_silent_install() {
    step "silent install"
    install
    [[ -f $program/quillon.exe ]] || fail "no quillon.exe in $program"
    [[ -f $program/uninstall.exe ]] || fail "no uninstaller in $program"
    [[ -f $program/platforms/qwindows.dll ]] || fail "no platform plugin in $program"
    for f in "${data_files[@]}"; do
        [[ -f $data/$f ]] || fail "no $f in the data folder $data"
        [[ -s $data/$f ]] || fail "$f in the data folder is empty"
        [[ -e $program/$f ]] && fail "$f lies in the program folder too"
        cmp -s "$data/$f" "$program/defaults/$f" || fail "no default $f beside the program"
    done
    [[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"
    link_dir=$(link_working_dir "$shortcut") || fail "the shortcut names no working folder"
    [[ ${link_dir,,} == "${appdata_w,,}\\quillon" ]] ||
        fail "the shortcut starts in '$link_dir', not in $appdata_w\\Quillon"
    "$wine" reg query "$uninstall_key" >"$tmp/reg.txt" 2>&1 || fail "no uninstall entry under HKCU"
    grep -q 'DisplayName.*Quillon' "$tmp/reg.txt" || fail "the uninstall entry has no name: $(cat "$tmp/reg.txt")"
    grep -qi 'UninstallString.*uninstall.exe' "$tmp/reg.txt" || fail "the uninstall entry names no uninstaller"
    # The list the next version's upgrade removes: every installed file, nothing more.
    local listed installed
    listed=$(tr -d '\r' <"$program/installed-files.txt" | grep -v '\\$' | tr "\\\\" / | sort)
    installed=$(cd "$program" && find . -type f ! -name installed-files.txt | sed 's|^\./||' | sort)
    [[ $listed == "$installed" ]] || fail "installed-files.txt and the installed files differ:
$(diff <(echo "$listed") <(echo "$installed"))"
}

# The installed program file says which Windows it needs and how it wants to run, and no
# program file carries the time of its build.
check_program_file() {
    step "the program file's manifest and subsystem"
    local info manifest want f
    info=$(python3 "$here/pe_info.py" "$program/quillon.exe") || fail "pe_info: $info"
    grep -qx 'subsystem 10.0' <<<"$info" || fail "quillon.exe's subsystem is not 10.0: $info"
    manifest=$(python3 "$here/pe_info.py" --manifest "$program/quillon.exe") ||
        fail "quillon.exe has no manifest"
    for want in '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' \
        'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
        '<longPathAware[^>]*>true<' 'level="asInvoker"' '<dpiAwareness[^>]*>PerMonitorV2'; do
        grep -q -- "$want" <<<"$manifest" || fail "the manifest lacks $want:
$manifest"
    done
    for f in "$program"/*.exe "$program"/*.dll "$program"/platforms/*.dll; do
        [[ $f == */uninstall.exe ]] && continue
        grep -qx 'stamp 0' <<<"$(python3 "$here/pe_info.py" "$f")" || fail "$f carries a time stamp"
    done
}

check_shortcut_start() {
    step "started from the shortcut, in the data folder"
    WINEDEBUG=+loaddll start_from_shortcut
    # Every library and plugin in the program's folder is loaded, and none is missing.
    program_w=$("$wine" winepath -w "$program" 2>/dev/null | tr -d '\r')
    libraries=$(python3 "$here/wine_loaded.py" "$tmp/start.log" "$program_w" "$program")
    [[ -z $libraries ]] || fail "the program folder's libraries and those loaded differ: $libraries"
    size=$(window_size)
    [[ $size == 104x171 ]] || fail "the main window is $size, not 104x171"
    # The supplied options ask to stay on top.
    poll 20 above || fail "the window does not ask to stay above others (Ontop=1)"
    stop_program
}

check_reinstall_keeps_options() {
    step "a reinstall keeps a changed options.txt and replaces readme.txt"
    sed -i 's/^Ontop=1\r\?$/Ontop=0/' "$data/options.txt"
    grep -q '^Ontop=0' "$data/options.txt" || fail "could not change options.txt"
    local changed readme
    changed=$(sha256sum <"$data/options.txt")
    readme=$(sha256sum <"$data/readme.txt")
    printf 'An old help text\r\n' >"$data/readme.txt"
    install
    [[ $(sha256sum <"$data/options.txt") == "$changed" ]] || fail "the reinstall replaced options.txt"
    [[ $(sha256sum <"$data/readme.txt") == "$readme" ]] || fail "the reinstall kept an old readme.txt"
    # The program reads the changed file: started where the shortcut says, it does not ask
    # to stay on top now.
    start_from_shortcut
    size=$(window_size)
    [[ $size == 104x171 ]] || fail "after the reinstall the main window is $size"
    sleep 1
    above && fail "the program ignored the changed options.txt: still on top"
    stop_program
}

# An upgrade over a running copy: the copy closes as its close button closes it, the
# files the version before listed go (here a library and a folder of that version),
# a file no version listed stays, and the new version's files are in place.
check_upgrade_while_running() {
    step "a silent upgrade while Quillon runs removes the old version's own files"
    printf 'old\r\n' >"$program/old-part.dll"
    mkdir -p "$program/oldplugins"
    printf 'old\r\n' >"$program/oldplugins/old-plugin.dll"
    printf 'old-part.dll\r\noldplugins\\old-plugin.dll\r\noldplugins\\\r\n' >>"$program/installed-files.txt"
    printf 'mine\r\n' >"$program/notes-of-mine.txt"
    "$wine" reg add "$uninstall_key" /v DisplayVersion /d 0.9.0 /f >/dev/null 2>&1
    start_from_shortcut
    local status
    status=$(install_status)
    [[ $status == 0 ]] || fail "the upgrade over a running Quillon exited $status: $(cat "$tmp/setup.log")"
    poll 10 eval '! running' || fail "Quillon still runs after the upgrade"
    [[ ! -e $program/old-part.dll ]] || fail "the upgrade left the old version's old-part.dll"
    [[ ! -e $program/oldplugins ]] || fail "the upgrade left the old version's folder oldplugins"
    [[ -e $program/notes-of-mine.txt ]] || fail "the upgrade removed a file no version listed"
    rm -f "$program/notes-of-mine.txt"
    [[ -f $program/quillon.exe && -f $program/Qt6Core.dll ]] || fail "the upgrade left no program"
    "$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
        fail "the upgrade did not register version $version"
}

# With its options dialog open Quillon does not close at the request: the installer and
# the uninstaller give up with exit code 2 and change nothing.
check_refused_while_dialog_open() {
    step "install and uninstall refused, nothing changed, while Quillon keeps a dialog open"
    start_from_shortcut
    open_options
    local before status
    before=$(state)
    status=$(install_status)
    [[ $status == 2 ]] || fail "the install over a Quillon that did not close exited $status, not 2"
    running || fail "Quillon did not stay open through the refused install"
    unchanged "$before" "the refused install"
    # _?= runs the uninstaller in place, so that its exit code is its own.
    status=0
    "$wine" "$program/uninstall.exe" /S "_?=$programs_w" >"$tmp/uninstall.log" 2>&1 || status=$?
    [[ $status == 2 ]] || fail "the uninstall of a Quillon that did not close exited $status, not 2"
    unchanged "$before" "the refused uninstall"
    stop_program
}

# Another program holds one of the installed libraries: the installer and the uninstaller
# find it before they touch anything, and exit 2 with nothing changed.
check_held_library() {
    if [[ -z $holdopen ]]; then
        echo "--- (no holdopen.exe: the held library left out)"
        return
    fi
    step "install and uninstall refused, nothing changed, while another program holds a library"
    mkfifo "$tmp/hold"
    "$wine" "$holdopen" "$programs_w\\Qt6Core.dll" <"$tmp/hold" >"$tmp/held" 2>&1 &
    local holder=$!
    pids+=("$holder")
    exec 7>"$tmp/hold"
    poll 30 grep -q held "$tmp/held" || fail "the holder did not open Qt6Core.dll: $(cat "$tmp/held")"
    local before status
    before=$(state)
    status=$(install_status)
    [[ $status == 2 ]] || fail "the install over a held library exited $status, not 2"
    unchanged "$before" "the install over a held library"
    status=0
    "$wine" "$program/uninstall.exe" /S "_?=$programs_w" >"$tmp/uninstall.log" 2>&1 || status=$?
    [[ $status == 2 ]] || fail "the uninstall of a held library exited $status, not 2"
    unchanged "$before" "the uninstall of a held library"
    exec 7>&-
    wait "$holder" || true
}

# A newer version installed: /S leaves it unless told /DOWNGRADE.
check_downgrade() {
    step "a downgrade under /S only with /DOWNGRADE"
    "$wine" reg add "$uninstall_key" /v DisplayVersion /d 99.0.0 /f >/dev/null 2>&1
    local before status
    before=$(state)
    status=$(install_status)
    [[ $status == 3 ]] || fail "a silent downgrade exited $status, not 3"
    unchanged "$before" "the refused downgrade"
    status=$(install_status /DOWNGRADE)
    [[ $status == 0 ]] || fail "the downgrade with /DOWNGRADE exited $status: $(cat "$tmp/setup.log")"
    "$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
        fail "the downgrade did not register version $version"
}

check_old_windows() {
    step "Windows 8.1 refused"
    "$wine" winecfg /v win81 >/dev/null 2>&1
    "$wineserver" -w
    local before status
    before=$(state)
    status=$(install_status)
    "$wine" winecfg /v win10 >/dev/null 2>&1
    "$wineserver" -w
    [[ $status == 4 ]] || fail "the install on Windows 8.1 exited $status, not 4"
    unchanged "$before" "the install refused on Windows 8.1"
}

# The installer as a player runs it, by keys alone: the question about the running copy
# (Enter: OK), the folder page (Enter: Install), the finish page (Enter: Finish, with
# "Run Quillon" ticked), after which Quillon runs again.
wizard() { xdotool search --onlyvisible --name "^Quillon $version Setup ?\$" 2>/dev/null | tail -n 1; }
check_interactive_install() {
    step "the interactive installer over a running Quillon, and its Run Quillon"
    start_from_shortcut
    "$wine" "$setup" >"$tmp/interactive.log" 2>&1 &
    local setup_pid=$!
    pids+=("$setup_pid")
    poll 60 eval '[[ -n $(wizard) ]]' || fail "no question about the running Quillon"
    xdotool windowactivate --sync "$(wizard)" key Return
    poll 30 eval '! running' || fail "Quillon did not close after the question's OK"
    # The folder page; its default button installs.
    poll 30 eval '[[ -n $(wizard) ]]' || fail "no folder page"
    sleep 1
    xdotool windowactivate --sync "$(wizard)" key Return
    sleep 5
    xdotool windowactivate --sync "$(wizard)" key Return
    local status=0
    wait "$setup_pid" || status=$?
    [[ $status == 0 ]] || fail "the interactive install exited $status: $(cat "$tmp/interactive.log")"
    poll 60 running || fail "Run Quillon on the finish page started no Quillon"
    stop_program
}

# The uninstaller by keys alone over a running copy: the question (Enter: OK), its page,
# which says that the data folder stays (Enter: Uninstall), its progress (Enter: Close).
uninstaller() { xdotool search --onlyvisible --name "^Quillon $version Uninstall ?\$" 2>/dev/null | tail -n 1; }
check_interactive_uninstall() {
    step "the interactive uninstaller over a running Quillon"
    start_from_shortcut
    local saved
    saved=$(cd "$data" && sha256sum "${data_files[@]}")
    "$wine" "$program/uninstall.exe" >"$tmp/uninstall.log" 2>&1 || fail "the uninstaller did not start"
    poll 60 eval '[[ -n $(uninstaller) ]]' || fail "no question about the running Quillon"
    xdotool windowactivate --sync "$(uninstaller)" key Return
    poll 30 eval '! running' || fail "Quillon did not close after the question's OK"
    poll 30 eval '[[ -n $(uninstaller) ]]' || fail "no uninstaller page"
    sleep 1
    xdotool windowactivate --sync "$(uninstaller)" key Return
    poll 60 eval '[[ ! -e $program/quillon.exe ]]' || fail "the interactive uninstall left quillon.exe"
    sleep 2
    xdotool windowactivate --sync "$(uninstaller)" key Return 2>/dev/null || true
    "$wineserver" -w
    [[ ! -e $program ]] || fail "the interactive uninstall left the program folder: $(ls -R "$program")"
    [[ $(cd "$data" && sha256sum "${data_files[@]}") == "$saved" ]] ||
        fail "the interactive uninstall changed the player's data in $data"
    install
}

check_uninstall_while_running() {
    step "uninstall while Quillon runs"
    start_from_shortcut
    local saved
    saved=$(cd "$data" && sha256sum "${data_files[@]}")
    "$wine" "$program/uninstall.exe" /S >"$tmp/uninstall.log" 2>&1 || fail "the uninstaller failed"
    # The uninstaller runs from a copy of itself in the temporary folder.
    poll 60 eval '[[ ! -e $program/quillon.exe && ! -e $program/uninstall.exe ]]' ||
        fail "the uninstall left the program: $(ls -R "$program")"
    "$wineserver" -w
    running && fail "Quillon still runs after the uninstall"
    [[ ! -e $program ]] || fail "the uninstall left the program folder: $(ls -R "$program")"
    [[ ! -e $shortcut ]] || fail "the uninstall left the shortcut"
    "$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall left its HKCU entry"
    [[ $(cd "$data" && sha256sum "${data_files[@]}") == "$saved" ]] ||
        fail "the uninstall changed the player's data in $data"
}

check_silent_install
check_program_file
check_shortcut_start
check_reinstall_keeps_options
check_upgrade_while_running
check_refused_while_dialog_open
check_held_library
check_downgrade
check_old_windows
check_interactive_install
check_interactive_uninstall
check_uninstall_while_running
echo "PASS"
