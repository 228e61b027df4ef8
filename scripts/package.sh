#!/usr/bin/env bash
# Builds the Debian package in build-package/ (a Release build installed under /usr)
# and prints its path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null

out=$root/build-package
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null
(cd "$out" && cpack -G DEB >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log" >&2
    exit 1
}
ls "$out"/quillon_*.deb
