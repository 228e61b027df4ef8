#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

XDG_RUNTIME_DIR=$(mktemp -d) # a fresh 0700 folder
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
ctest --test-dir "$root/build" --output-on-failure -j 2 "$@"

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer. Test discovery
# starts the programs while building, so the options must be set before the build. Qt
# is not instrumented; the leaks it leaves at exit are suppressed by library.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=g++ -DQUILLON_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$(nproc)"
ctest --test-dir "$root/build-asan" --output-on-failure -j 2 -LE e2e "$@"

# Each parser's fuzz target for a few seconds; any crash fails the run.
"$root/fuzz/run.sh" 10
