#!/usr/bin/env bash
# Sourced by the Windows test scripts: Wine 10 from a Debian 13 root, with
# the modem-line library, and a Wine prefix of their own, quiet.
#
# Why this Wine: Qt's serial port on Windows starts every read when the
# system completes an overlapped wait for serial events (WaitCommEvent with a
# completion routine). Debian 12's older Wine never completes that wait for a
# program, so no Qt program under it hears a COM port. Wine 10 (Debian 13's)
# does, but it ends the wait at once when it cannot read the modem lines, and
# the simulated kit's pseudo-terminal has none: the library modemlines.c,
# preloaded into the Wine processes only, answers for them as the kit's USB
# serial port does. On Windows itself the port has its lines and the wait
# completes as documented.
#
# Wine's server is started first, in a session of its own, so that it never
# takes a terminal (or the simulated kit's pseudo-terminal) as its controlling
# terminal, and with its messages in a log (it prints a long dump of its
# objects when a kit's terminal goes away under a program); Mono and Gecko are
# not installed into the prefix (nothing here needs .NET or a web view, and
# their installers would ask).

WINE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine.sh"
export WINE

# use_wine_root ROOT LIBRARY FOLDER...: Wine is taken from the Debian root
# ROOT, with LIBRARY preloaded, and sees the FOLDERs (LIBRARY's among them).
use_wine_root() {
    local IFS=:
    export PELTA_WINE_ROOT=$1 PELTA_WINE_PRELOAD=$2 PELTA_WINE_FOLDERS="${*:3}"
}

# build_modem_lines LIBRARY: the modem-line library, built for this machine.
build_modem_lines() {
    mkdir -p "$(dirname "$1")"
    gcc -shared -fPIC -O2 -Wall -Wextra -Werror -o "$1" \
        "$(dirname "${BASH_SOURCE[0]}")/modemlines.c"
}

# start_wine PREFIX: makes PREFIX a 64-bit Wine prefix and starts its server.
start_wine() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine's display drivers want a folder of the user's own for their sockets.
    export XDG_RUNTIME_DIR="$1.runtime"
    mkdir -p "$WINEPREFIX"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    "$WINE" wineboot -i < /dev/null > "$WINEPREFIX/wineboot.log" 2>&1
    # A new prefix is ready once its first server has ended: before that, a
    # program may find none of its DLLs (c0000135).
    "$WINE" --server -w
    # Kept running until stop_wine, so that programs start at once.
    setsid -w "$WINE" --server -p < /dev/null >> "$WINEPREFIX/wineserver.log" 2>&1
    # The services a session runs, started now: the first program would
    # start them otherwise, and they would hold its output open (ctest then
    # waits for the end of a test that has ended).
    "$WINE" wineboot < /dev/null >> "$WINEPREFIX/wineboot.log" 2>&1
}

stop_wine() {
    if [ -n "${WINEPREFIX:-}" ]; then
        "$WINE" --server -k > /dev/null 2>&1 || true
        "$WINE" --server -w > /dev/null 2>&1 || true
    fi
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

# mingw_runtime_dir: where the compiler's runtime DLLs are.
mingw_runtime_dir() {
    dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"
}

# suite_environment QT_PREFIX: the variables, one a line, under which the
# programs built for Windows but not installed (the test suites) find Qt's
# DLLs and plugins and the compiler's runtime where the build found them.
suite_environment() {
    echo "WINEPATH=$(wine_path "$1/bin");$(wine_path "$(mingw_runtime_dir)");$(wine_path /usr/x86_64-w64-mingw32/lib)"
    echo "QT_PLUGIN_PATH=$(wine_path "$1/plugins")"
}

# wine_com_port N DEVICE: Windows programs see DEVICE as COMN.
wine_com_port() {
    ln -sfn "$2" "$WINEPREFIX/dosdevices/com$1"
}

# wine_run PROGRAM ARGS...: runs a Windows program with no input.
wine_run() {
    "$WINE" "$@" < /dev/null
}
