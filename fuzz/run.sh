#!/usr/bin/env bash
# Builds the fuzz targets with Clang into build-fuzz/ and runs each for the given seconds
# (10 by default). Fails when any target finds a crash, a leak or a broken property;
# the input is then in build-fuzz/fuzz/work/<target>/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-10}
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON -DQUILLON_FUZZ_SECONDS="$seconds" \
    -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCHMARKS=OFF >/dev/null
targets=(fuzz_texttoint fuzz_display fuzz_numbercheck fuzz_stringlist fuzz_linereader)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
ctest --test-dir "$build" -L fuzz --output-on-failure -j "$(nproc)"
