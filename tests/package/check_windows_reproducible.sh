#!/usr/bin/env bash
# Builds the Windows packages twice from this tree, in two fresh folders, with another
# umask and time zone the second time, and checks that the two zips and the two
# installers are the same bytes: no build time, path or file mode gets into them.
# Usage: check_windows_reproducible.sh SOURCE_DIR WORK_FOLDER
set -euo pipefail
source=$1
work=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "--- $*"; }

rm -rf "$work"
mkdir -p "$work"
step "first build"
"$source/scripts/windows.sh" "$work/first" >/dev/null
step "second build, another folder, umask and time zone"
(umask 077 && TZ=Pacific/Kiritimati "$source/scripts/windows.sh" "$work/second-build" >/dev/null)

for package in "$work"/first/dist/*; do
    name=$(basename "$package")
    other=$work/second-build/dist/$name
    [[ -f $other ]] || fail "the second build made no $name"
    if ! cmp -s "$package" "$other"; then
        # Which files differ, for the zip.
        if [[ $name == *.zip ]]; then
            mkdir -p "$work/a" "$work/b"
            (cd "$work/a" && unzip -q "$package")
            (cd "$work/b" && unzip -q "$other")
            diff -r "$work/a" "$work/b" || true
            zipinfo -l "$package" | head -n 5
            zipinfo -l "$other" | head -n 5
        fi
        fail "$name differs between two builds of one tree"
    fi
    echo "same: $name"
done
[[ -n ${name:-} ]] || fail "the first build made no packages"
rm -rf "$work"
echo "PASS"
