#!/usr/bin/env bash
# Sourced by the Windows test scripts: a Wine prefix of their own, quiet.
#
# Wine's server is started first, in a session of its own, so that it never
# takes a terminal (or the simulated kit's pseudo-terminal) as its controlling
# terminal; Mono and Gecko are not installed into the prefix (nothing here
# needs .NET or a web view, and their installers would ask).

# The 64-bit loader itself: Debian's "wine" chooses between the 32- and
# 64-bit ones, and the 32-bit one needs a 32-bit system.
if [ -z "${WINE:-}" ]; then
    WINE=$(command -v wine64 || true)
    [ -n "$WINE" ] || [ ! -x /usr/lib/wine/wine64 ] || WINE=/usr/lib/wine/wine64
    [ -n "$WINE" ] || WINE=wine
fi
export WINE

# start_wine PREFIX: makes PREFIX a 64-bit Wine prefix and starts its server.
start_wine() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    # Kept running until stop_wine, so that programs start at once.
    setsid wineserver -p < /dev/null > /dev/null 2>&1
    "$WINE" wineboot -i < /dev/null > "$WINEPREFIX/wineboot.log" 2>&1
}

stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k > /dev/null 2>&1 || true
}

# wine_path PATH: a Linux path as Windows programs name it (drive Z: is /).
wine_path() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
}

# wine_unix_path 'C:\...': where a path on the prefix's drive C: is.
wine_unix_path() {
    local path=${1#[Cc]:}
    path=${path//\\//}
    printf '%s/drive_c%s' "$WINEPREFIX" "$path"
}

# wine_com_port N DEVICE: Windows programs see DEVICE as COMN.
wine_com_port() {
    ln -sfn "$2" "$WINEPREFIX/dosdevices/com$1"
}

# wine_run PROGRAM ARGS...: runs a Windows program with no input.
wine_run() {
    "$WINE" "$@" < /dev/null
}
