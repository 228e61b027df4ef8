#!/usr/bin/env bash
# Installs what the build needs (Debian or Ubuntu) and builds into build/.
# Called by run.sh and test.sh; safe to run again: it installs only what is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev          # Qt 6 Widgets and Test, with the offscreen and xcb platforms
    libgtest-dev libbenchmark-dev   # tests and benchmarks
    libxcb1-dev                     # the start-up benchmark watches the X server itself
    clang libclang-rt-14-dev        # the fuzz targets: libFuzzer and the sanitizer runtimes
    fonts-wine fonts-dejavu-core    # free builds of the classic window faces, and a fallback
    xvfb xauth x11-utils imagemagick  # a virtual display and screenshots where no display is
    openbox xdotool                 # a window manager and synthetic input for the end-to-end tests
    dbus at-spi2-core python3-pyatspi  # the accessibility check: a session bus, AT-SPI and its bindings
    dpkg-dev desktop-file-utils     # the Debian package (dpkg-shlibdeps) and the desktop entry check
)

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

# Test discovery starts the test programs during the build; give Qt a runtime folder.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR="$root/build/.runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)"
