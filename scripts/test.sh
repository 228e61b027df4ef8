#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

export XDG_RUNTIME_DIR=$(mktemp -d) # a fresh 0700 folder
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
ctest --test-dir "$root/build" --output-on-failure -j 2 "$@"
