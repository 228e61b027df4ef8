#!/usr/bin/env bash
# What desktops and software centres read from an installed tree: the AppStream
# metainfo with the desktop entry it names, and the manual page as `man` shows it.
# Usage: check_desktop.sh BUILD_DIR DESKTOP_ID SOURCE_DIR [HOMEPAGE]
set -euo pipefail
build=$1
id=$2
source=$3
homepage=${4:-}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "--- $*"; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
prefix=$tmp/prefix

step "metainfo"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[[ -f $metainfo ]] || fail "no share/metainfo/$id.metainfo.xml"
[[ -f $prefix/share/applications/$id.desktop ]] || fail "no share/applications/$id.desktop"
# The whole tree: the metainfo, and the desktop entry its launchable names. Any
# warning fails it, and so does any note.
appstreamcli validate-tree --no-net --pedantic "$prefix" >"$tmp/validate.log" 2>&1 ||
    fail "appstreamcli: $(cat "$tmp/validate.log")"
cat "$tmp/validate.log"
grep -qE '^ *[IP]: ' "$tmp/validate.log" && fail "appstreamcli has notes: $(cat "$tmp/validate.log")"
grep -qx "  <launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
# The screenshots are the README's, published under the project's web address; a
# build given none names no web page at all.
grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|' >"$tmp/shots" || true
if [[ -z $homepage ]]; then
    [[ ! -s $tmp/shots ]] || fail "the metainfo shows screenshots without a web address"
    ! grep -q '<url' "$metainfo" || fail "the metainfo names a web page without a web address"
else
    [[ -s $tmp/shots ]] || fail "the metainfo shows no screenshots"
    grep -qx "  <url type=\"homepage\">$homepage</url>" "$metainfo" ||
        fail "the metainfo does not name $homepage"
    while read -r shot; do
        [[ -f $source/docs/$shot ]] || fail "the screenshot $shot is not in docs/"
    done <"$tmp/shots"
fi

step "manual page"
page=$prefix/share/man/man1/quillon.1.gz
[[ -f $page ]] || fail "no share/man/man1/quillon.1.gz"
# lintian's own check: groff's warnings about the page's source, at 80 columns.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$tmp/man.err"
[[ ! -s $tmp/man.err ]] || fail "man warns: $(cat "$tmp/man.err")"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$tmp/page.txt" 2>/dev/null
for text in NAME SYNOPSIS DESCRIPTION KEYS FILES ENVIRONMENT QUILLON_HOME XDG_DATA_HOME \
    options.txt armour.txt shields.txt weapons.txt readme.txt F1 Backspace \
    share/quillon/ .local/share/quillon; do
    grep -qF -- "$text" <(tr -s ' \n' ' ' <"$tmp/page.txt") || fail "the page does not mention $text"
done
grep -q '@' "$tmp/page.txt" && fail "the page has an unfilled placeholder: $(grep '@' "$tmp/page.txt")"
(($(awk '{ if (length > m) m = length } END { print m }' "$tmp/page.txt") <= 80)) ||
    fail "the page is wider than 80 columns"
echo "PASS"
