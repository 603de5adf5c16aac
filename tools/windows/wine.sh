#!/usr/bin/env bash
# wine.sh PROGRAM ARG...      runs a Windows program
# wine.sh --server ARG...     runs the Wine server (-k ends it, -w waits for its end)
# The Wine of the Windows tests: Wine 10 from the Debian 13 root that
# wine-env.sh's use_wine_root names (PELTA_WINE_ROOT), the folders in
# PELTA_WINE_FOLDERS (separated by colons) seen inside it, and the modem-line
# library PELTA_WINE_PRELOAD preloaded into the Wine processes alone.
# A program rather than a shell function, so that timeout, ctest (the
# toolchain file's emulator) and background jobs run this Wine and not the
# system's; it becomes the Wine process itself, so its process id is Wine's.
set -euo pipefail

: "${PELTA_WINE_ROOT:?run the Windows tests with tools/test-windows.sh, which sets up their Wine}"
source "$(dirname "${BASH_SOURCE[0]}")/../debian-root.sh"

program=/usr/lib/wine/wine64
if [ "${1:-}" = --server ]; then
    program=/usr/lib/wine/wineserver
    shift
fi
IFS=: read -r -a folders <<< "${PELTA_WINE_FOLDERS:-}"
run_in_debian_root "$PELTA_WINE_ROOT" "${folders[@]}" -- \
    /usr/bin/env LD_PRELOAD="${PELTA_WINE_PRELOAD:-}" "$program" "$@"
