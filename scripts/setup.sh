#!/usr/bin/env bash
# Installs what is missing (Debian or Ubuntu) and builds into build/; safe to run again.
# Usage: setup.sh [program [virtual-display] | package]
#   no argument      everything the tests, benchmarks and checks need; every target
#   program          only what building and running the program needs; the program and
#                    the files its install rules take from the build folder
#   virtual-display  with program: also a virtual X server and a screenshot tool
#   package          only what building the Debian package needs; builds nothing
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

program=(
    g++ cmake ninja-build
    qt6-base-dev libgl-dev          # Qt 6 Widgets and Test
    qt6-base-private-dev            # Qt's platform interface: the start-up id handed to X
    qt6-qpa-plugins                 # its platforms: xcb for a display, offscreen for the tests
    libxcb1-dev                     # drags ask the X server and window manager; so does bench_startup
    libfontconfig-dev               # start-up reads the font configuration on a thread
    qt6-wayland                     # and Wayland, where a desktop has no X server
    fonts-wine fonts-dejavu-core    # free builds of the classic window faces, and a fallback
)
package=(
    "${program[@]}"
    dpkg-dev                        # dpkg-shlibdeps for the dependencies, dpkg-buildflags for hardening
)
virtual_display=(
    xvfb x11-utils imagemagick      # a virtual display, its window list, and screenshots
)
everything=(
    "${program[@]}" "${virtual_display[@]}"
    pkg-config libgtest-dev libbenchmark-dev  # tests and benchmarks
    clang libclang-rt-14-dev        # the fuzz targets: libFuzzer and the sanitizer runtimes
    xauth openbox xdotool xclip     # a window manager, synthetic input and the clipboard for the end-to-end tests
    x11-xserver-utils               # xrandr: two monitors on one virtual screen in those tests
    x11-xkb-utils xkb-data          # the German keyboard layout of the end-to-end comma walk
    dbus at-spi2-core python3-pyatspi  # the accessibility check: a session bus, AT-SPI and its bindings
    dpkg-dev desktop-file-utils     # the Debian package (dpkg-shlibdeps) and the desktop entry check
    lintian appstream man-db        # the package's lintian run, the metainfo's validation, the manual page
    weston xwayland libweston-10-dev  # the Wayland end-to-end tests: a headless compositor with and without X, and the headers of its keyboard module
    xtrace                          # records the program's requests to XWayland's X server in those tests
    g++-mingw-w64-x86-64-posix wine64 googletest  # the rules built for Windows and run under Wine
    qt6-base-dev-tools              # the host's Qt tools, which the Qt for Windows is cross-built with
    nsis zip                        # the Windows installer (makensis) and the portable zip
    fonts-dejavu-extra              # DejaVu Sans Condensed, packed with the Windows program's faces
)

packages=("${everything[@]}")
mode=everything
case ${1:-} in
'') ;;
program)
    mode=program
    packages=("${program[@]}")
    [[ ${2:-} == virtual-display ]] && packages+=("${virtual_display[@]}")
    ;;
package)
    mode=package
    packages=("${package[@]}")
    ;;
*)
    echo "usage: setup.sh [program [virtual-display] | package]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The package script builds in a folder of its own.
[[ $mode == package ]] && exit

# The program alone leaves the tests and benchmarks out of a new build folder, so their
# libraries are not needed; a folder the full set-up made keeps them, as nothing is lost
# by building just these targets there. The full set-up always switches them on. The
# icons, manual page and changelog are built too, for `cmake --install build`.
if [[ $mode == program ]]; then
    new=()
    [[ -e $root/build/CMakeCache.txt ]] ||
        new=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCHMARKS=OFF)
    cmake -S "$root" -B "$root/build" -G Ninja "${new[@]}" >/dev/null
    cmake --build "$root/build" -j "$(nproc)" --target quillon quillon_install_files
    exit
fi

# Test discovery starts the test programs during the build; give Qt a runtime folder.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR="$root/build/.runtime"
    mkdir -p "$root/build"
    [[ -d $XDG_RUNTIME_DIR ]] || mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
# The Windows program and its two packages in build-windows/dist/, built with the Qt for
# Windows that qt-windows.sh builds once into the user's cache; the Windows tests use both.
qt_windows=$("$root/scripts/qt-windows.sh" | tail -n 1)
"$root/scripts/windows.sh" >/dev/null
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLON_BUILD_TESTS=ON -DQUILLON_BUILD_BENCHMARKS=ON \
    -DQUILLON_QT_WINDOWS="$qt_windows" -DQUILLON_WINDOWS_DIST="$root/build-windows/dist" >/dev/null
cmake --build "$root/build" -j "$(nproc)"
