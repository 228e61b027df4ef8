#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build's own, without a display.
# Usage: wine.sh WINE PREFIX PROGRAM [ARGUMENT...]
#   WINE    the wine64 loader; PREFIX  the Wine prefix, made on first use
# The program's exit status is the script's. With PROGRAM "wineboot" the prefix is made
# or brought up to date, and the script waits until Wine has finished with it.
# QUILLON_WINE_DLLS, a colon-separated list of Unix folders, is where the program's DLLs
# are found (Wine's WINEPATH).
set -euo pipefail
wine=$1
export WINEPREFIX=$2
shift 2

# Wine's home-dependent parts (the user's shell folders) stay inside the prefix too, and
# no display is ever opened: the programs are console ones.
export HOME=$WINEPREFIX/home
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all
# Wine keeps the Unix QT_ variables from Windows programs and passes them by their names
# with WINE before them instead.
for name in $(compgen -v QT_); do
    export "WINE$name=${!name}"
done
if [[ -n ${QUILLON_WINE_DLLS:-} ]]; then
    WINEPATH=Z:${QUILLON_WINE_DLLS//:/;Z:}
    export WINEPATH
fi
# No Mono or Gecko installer, no menu entries or file associations.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [[ $1 == wineboot ]]; then
    "$wine" wineboot --init
    exec "$(dirname "$wine")/wineserver" -w
fi
exec "$wine" "$@"
