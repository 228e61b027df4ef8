#!/usr/bin/env bash
# Builds the fuzz targets with Clang into build-fuzz/ and runs them.
#
#   fuzz/run.sh [SECONDS]
#       every target at once for SECONDS (10 by default), as CI does; new inputs stay in
#       build-fuzz/fuzz/work/<target>/corpus.
#   fuzz/run.sh --long SECONDS [TARGET...]
#       each target in turn, one process on one core at low priority, for SECONDS, then
#       merges what it found into fuzz/corpus/<target>, minimised, for committing.
#
# Fails when a target finds a crash, a leak or a broken property; the input is then in
# build-fuzz/fuzz/work/<target>/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
all=(fuzz_texttoint fuzz_display fuzz_numbercheck fuzz_stringlist fuzz_linereader fuzz_tapetext fuzz_listedit)

long=false
if [[ ${1:-} == --long ]]; then
    long=true
    shift
    [[ $# -ge 1 ]] || { echo "usage: $0 --long SECONDS [TARGET...]" >&2; exit 2; }
fi
seconds=${1:-10}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "$0: not a number of seconds: $seconds" >&2; exit 2; }
shift $(($# > 0 ? 1 : 0))
targets=("${@:-${all[@]}}")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON -DQUILLON_FUZZ_SECONDS="$seconds" \
    -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

if ! $long; then
    ctest --test-dir "$build" -L fuzz --output-on-failure -j "$(nproc)" \
        -R "^($(IFS='|'; echo "${targets[*]}"))\$"
    exit
fi

for target in "${targets[@]}"; do
    work="$build/fuzz/work/$target"
    kept="$root/fuzz/corpus/$target"
    mkdir -p "$work/corpus" "$work/artifacts" "$kept"
    log="$work/long.log"
    echo "== $target: ${seconds}s, log in $log"
    nice -n 10 "$build/fuzz/$target" "$work/corpus" "$kept" "$root/fuzz/seeds/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        exit 1
    }
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"

    # Keeps the fewest inputs that cover what the old corpus and this run covered.
    merged="$work/merged"
    rm -rf "$merged" && mkdir -p "$merged"
    nice -n 10 "$build/fuzz/$target" -merge=1 "$merged" "$kept" "$work/corpus" \
        >>"$log" 2>&1
    rm -rf "$kept" && mv "$merged" "$kept"
    echo "   corpus: $(find "$kept" -type f | wc -l) inputs, $(du -sh "$kept" | cut -f1)"
done
