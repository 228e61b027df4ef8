#!/usr/bin/env bash
# Builds the Debian package as scripts/package.sh does, in a folder of this build, and
# checks it as Debian's archive would: lintian with every level of tag, and the fields
# and files a user of the package relies on.
# Usage: check_package.sh SOURCE_DIR OUTPUT_DIR
set -euo pipefail
source=$1
out=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "--- $*"; }

step "the package"
rm -f "$out"/quillon_*.deb
deb=$("$source/scripts/package.sh" "$out" | tail -n1)
[[ -f $deb ]] || fail "package.sh made no package"
echo "$deb"

step "lintian"
# Errors, warnings, notes and pedantic tags all fail.
status=0
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" \
    >"$out/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
((status == 0)) || fail "lintian found tags (status $status)"
# The one override is for the data files alone. Listed, overridden tags count towards
# --fail-on, hence a run of its own.
lintian --pedantic --display-info --show-overrides "$deb" >"$out/overrides.log" 2>&1
overridden=$(sed -n 's/^O: quillon: \([^ ]*\).*/\1/p' "$out/overrides.log" | sort -u)
[[ -z $overridden || $overridden == package-contains-documentation-outside-usr-share-doc ]] ||
    fail "unexpected overrides: $overridden"

step "fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Section) == utils ]] || fail "Section is $(field Section)"
# The X11 and Wayland platforms come with the package.
for p in qt6-qpa-plugins qt6-wayland; do
    grep -qE "(^|, *)$p( |,|$)" <<<"$(field Depends)" || fail "Depends lacks $p: $(field Depends)"
done
dpkg-deb -f "$deb" Description | awk 'length > 80 { bad = 1 } END { exit bad }' ||
    fail "a description line is longer than 80 characters"

step "files"
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$out/files.txt"
for f in ./usr/share/doc/quillon/copyright ./usr/share/doc/quillon/changelog.gz \
    ./usr/share/man/man1/quillon.1.gz ./usr/share/metainfo/org.example.quillon.metainfo.xml \
    ./usr/share/applications/org.example.quillon.desktop; do
    grep -qxF "$f" "$out/files.txt" || fail "the package lacks $f"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/quillon/copyright >"$out/copyright"
grep -qx 'License: MIT' "$out/copyright" || fail "the copyright file names no MIT licence"
# The program itself: stripped, and built with the hardening flags.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/libexec/quillon/quillon >"$out/quillon"
# (Read whole first: grep -q would end a pipe early.)
dynamic=$(readelf -d "$out/quillon")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "the program is not linked with -z now"
segments=$(readelf -lW "$out/quillon")
grep -q GNU_RELRO <<<"$segments" || fail "the program has no RELRO segment"
symbols=$(readelf -W --dyn-syms "$out/quillon")
grep -q '__[a-z]*_chk' <<<"$symbols" || fail "the program calls no fortified functions"
sections=$(readelf -SW "$out/quillon")
grep -qE '\.(symtab|debug_|comment)' <<<"$sections" && fail "the program is not stripped"
echo "PASS"
