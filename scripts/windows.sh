#!/usr/bin/env bash
# Builds the Windows program and its two packages into build-windows/dist/: the portable
# zip and the per-user installer. Qt for Windows comes from scripts/qt-windows.sh, which
# builds it on first use. Usage: windows.sh [BUILD_FOLDER] (prints the two packages'
# paths; the folder is build-windows/ unless given)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-windows}

qt=$("$root/scripts/qt-windows.sh" | tail -n 1)
# -O2 as in the Linux build: GCC 12's -O3 warns falsely (-Wrestrict) inside std::string.
# qt-cmake names its toolchain file again, which a configured folder does not use.
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillon_windows_packages
ls "$build"/dist/Quillon-*-windows-x64.zip "$build"/dist/Quillon-*-windows-x64-setup.exe
