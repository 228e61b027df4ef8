#!/usr/bin/env bash
# Runs every benchmark program of a build folder and prints each ratio with its baseline.
# Usage: bench/run_all.sh [build-folder]   (default: build; a RelWithDebInfo build is meant)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

# Qt wants a private runtime folder; a fresh one keeps its warning out of the figures.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
    export XDG_RUNTIME_DIR
fi

status=0
# bench_startup twice: on a bare X server, then with a session bus and a window manager.
for run in bench_numbers bench_items bench_listedit bench_storage "bench_storage --memory" bench_startup \
    "bench_startup --desktop"; do
    read -r program flags <<<"$run"
    path=$build/bench/$program
    echo "== $run"
    if [[ ! -x $path ]]; then
        echo "missing: $path (build it with cmake --build $build --target $program)"
        status=1
        continue
    fi
    # The Google Benchmark tables go to the log; only the ratios and their figures are shown.
    log=$(mktemp)
    # shellcheck disable=SC2086 # flags: none or one word
    if "$path" $flags >"$log" 2>&1; then
        # Their own reporters colour the table whatever the flags say; strip that first.
        sed 's/\x1b\[[0-9;]*m//g' "$log" |
            grep -E '^[A-Za-z]+ / [A-Za-z]+: [0-9.]+x$|^(medians|start-up|frames|peak memory|memory|peer)' || true
    else
        cat "$log"
        echo "$program failed"
        status=1
    fi
    rm -f "$log"
done
exit $status
