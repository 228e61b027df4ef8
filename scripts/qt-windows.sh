#!/usr/bin/env bash
# Builds the Qt for Windows that Quillon and its tests need, from Debian's own source of
# the Qt installed on this machine, with Debian's MinGW-w64 against the host's Qt tools,
# and prints its install prefix as the last line of its output.
#
# The result lives in a per-user cache keyed by the Qt version and the compiler, and is
# reused while its stamp, written last, matches this script's configuration; anything
# else there (an interrupted build, other options) is built again from scratch.
# Usage: qt-windows.sh        (QUILLON_CACHE overrides the cache folder)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

compiler=x86_64-w64-mingw32-g++-posix
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools) # e.g. 6.4.2+dfsg-10
qt_upstream=${qt_version%%+*}
qt_upstream=${qt_upstream%%-*}
gcc_major=$("$compiler" -dumpversion)
gcc_major=${gcc_major%%[.-]*}
cache=${QUILLON_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon}
prefix=$cache/qt-$qt_upstream-mingw-gcc$gcc_major-posix
work=$cache/qt-$qt_upstream-mingw-gcc$gcc_major-posix.build

# What the build is made of; the stamp holds it, so a change builds again.
# Quillon loads Qt Core, Gui and Widgets and the Windows platform plugin (Qt Test and
# the offscreen platform for the tests); everything else is left out. OpenGL stays on as
# "desktop": 6.4.2's Windows platform plugin does not compile without it. Debian's
# source drops the Wintab headers the tablet support includes.
features=(
    # Modules never used
    network sql dbus printsupport concurrent xml vulkan
    # The Direct2D platform plugin, a second build of the Windows one, and the DirectWrite
    # font database, which 6.4.2 builds only with it; the program draws through GDI and
    # FreeType
    direct2d directwrite3
    # Picture formats: the program draws its own pictures; only Qt's own PNG stays
    imageformatplugin gif ico jpeg movie pdf picture
    # Text the windows never show: documents in other formats, style sheets
    textodfwriter textmarkdownreader textmarkdownwriter textbrowser syntaxhighlighter
    style_stylesheet
    # Input and services the program never asks for
    tabletevent gestures scroller sessionmanager systemtrayicon whatsthis effects
    sharedmemory systemsemaphore process translation mimetype timezone commandlineparser
    xmlstream xmlstreamreader xmlstreamwriter
    # Widgets, views and dialogs the program never makes; Fusion draws them all, so the
    # native style's plugin is left out too. The tape's save dialog needs the tree view
    # and the splitter, the show/hide key's dialog the key sequence field, the list
    # editor the table view and the undo stack.
    style_windowsvista mdiarea dockwidget toolbox calendarwidget datetimeedit dial
    fontcombobox lcdnumber colordialog fontdialog wizard undoview graphicsview
    graphicseffect columnview treewidget tablewidget listwidget inputdialog progressdialog errormessage statusbar sizegrip
    datawidgetmapper identityproxymodel transposeproxymodel concatenatetablesproxymodel
)
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_TESTS_BY_DEFAULT=OFF
    -DQT_BUILD_EXAMPLES_BY_DEFAULT=OFF
    -DFEATURE_optimize_size=ON -DFEATURE_opengl=ON -DINPUT_opengl=desktop
    -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
)
for f in "${features[@]}"; do
    qt_options+=("-DFEATURE_$f=OFF")
done
stamp_text="qt6-base $qt_version; $("$compiler" --version | head -1); ${qt_options[*]}"

whole() { [[ -f $prefix/.quillon-stamp && $(<"$prefix/.quillon-stamp") == "$stamp_text" ]]; }
# Qt's records of the parts of other projects its source holds, with their licence
# files, which the packages' notice is written from (packaging/windows/notices.py).
attributed() { [[ -f $prefix/attributions/.complete ]]; }
if whole && attributed; then
    echo "$prefix"
    exit
fi
# One build at a time per cache; a second run waits, then finds the prefix whole.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
downloads=$cache/source/qt6-base-$qt_version
dsc=$downloads/qt6-base_${qt_version#*:}.dsc

# extract_attributions PREFIX: the records and the licence files beside them, from the
# upstream tarball inside Debian's source package (Debian's patches change none of them).
extract_attributions() {
    local dest=$1/attributions orig
    orig=$(find "$downloads" -maxdepth 1 -name '*.orig.tar.*' | head -n 1)
    [[ -n $orig ]] || { echo "qt-windows.sh: no upstream tarball in $downloads" >&2; exit 1; }
    rm -rf "$dest"
    mkdir -p "$dest"
    tar -xf "$orig" -C "$dest" --strip-components=1 --wildcards --exclude='*/tests/*' \
        --exclude='*/examples/*' '*/qt_attribution.json' '*LICENSE*' '*LICENCE*' '*COPYING*'
    touch "$dest/.complete"
}

# Debian's source package of exactly the installed version, through a private apt folder
# whose sources are the machine's own `deb` entries as `deb-src`. Nothing of the
# machine's apt state changes.
fetch_source() {
    local apt=$work/apt
    rm -rf "$apt"
    mkdir -p "$apt"/{lists/partial,cache/archives/partial,sources.list.d,state}
    : >"$apt/sources.list"
    local list parts
    list=$(apt-config shell L Dir::Etc::sourcelist/f)
    eval "$list"
    parts=$(apt-config shell P Dir::Etc::sourceparts/d)
    eval "$parts"
    if [[ -f ${L:-} ]]; then
        sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$L" >>"$apt/sources.list"
    fi
    local f
    for f in "${P:-/nonexistent}"/*.list; do
        [[ -f $f ]] && sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >>"$apt/sources.list"
    done
    for f in "${P:-/nonexistent}"/*.sources; do
        [[ -f $f ]] || continue
        # Every stanza that offers binary packages also offers their sources.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ && !/(^|\n)Enabled:[[:space:]]*no/ {
                 sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
            "$f" >"$apt/sources.list.d/$(basename "$f")"
    done
    local opts=(
        -o Dir::State="$apt/state" -o Dir::State::Lists="$apt/lists"
        -o Dir::State::status=/dev/null -o Dir::Cache="$apt/cache"
        -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d"
        -o Debug::NoLocking=true -o APT::Sandbox::User="$(id -un)"
    )
    apt-get "${opts[@]}" -qq update
    # Into a folder of its own first, so that an interrupted download never counts.
    rm -rf "$downloads.partial"
    mkdir -p "$downloads.partial"
    (cd "$downloads.partial" && apt-get "${opts[@]}" -qq source --download-only "qt6-base=$qt_version")
    rm -rf "$apt" "$downloads"
    mv "$downloads.partial" "$downloads"
}

# The downloaded source package is kept for the next build; the build folder and the
# prefix are made afresh, and the prefix takes its place only once it is whole.
# A Qt built before the records were kept gets them now.
if whole; then
    if [[ ! -f $dsc ]]; then
        fetch_source >&2
        rm -rf "$work"
    fi
    extract_attributions "$prefix"
    echo "$prefix"
    exit
fi
rm -rf "$work" "$prefix.new"
mkdir -p "$work"
[[ -f $dsc ]] || fetch_source >&2
# apt checked the files against the machine's signed source index as it fetched them;
# dpkg-source checks them again against the .dsc's checksums (the uploader's signature
# on the .dsc needs Debian's keyring, which the machine may lack: only a warning then).
dpkg-source -x "$dsc" "$work/src" >&2

cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/tests/windows/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix.new" \
    "${qt_options[@]}" >&2
cmake --build "$work/build" -j "$(nproc)" >&2
cmake --install "$work/build" >&2
# Qt's toolchain file loads the one it was configured with: a copy inside the prefix, so
# that the prefix stands alone. The CMake variable is for CMake to expand.
cp "$root/tests/windows/mingw-w64.cmake" "$prefix.new/lib/cmake/Qt6/mingw-w64.cmake"
# shellcheck disable=SC2016
sed -i 's|^set(__qt_initially_configured_toolchain_file .*|set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")|' \
    "$prefix.new/lib/cmake/Qt6/qt.toolchain.cmake"

# The notice the packages carry needs to say where this Qt's exact source comes from.
printf '%s\n' "$qt_version" >"$prefix.new/debian-source-version"
extract_attributions "$prefix.new"
printf '%s' "$stamp_text" >"$prefix.new/.quillon-stamp"
rm -rf "$prefix" "$work"
mv "$prefix.new" "$prefix"
echo "$prefix"
