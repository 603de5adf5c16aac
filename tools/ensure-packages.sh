#!/usr/bin/env bash
# ensure_packages PKG...: installs the Debian packages that are missing.
# As root it installs them (apt-get update first); otherwise it names them and fails.

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# print_usage SCRIPT: a script's --help, which is the comment at its top, from
# the second line to the one before "set -e".
print_usage() {
    sed -n '2,/^set -e/p' "$1" | sed '$d; s/^# \{0,1\}//'
}

# stop_started PIDS: ends the processes whose ids the array named PIDS holds,
# the last one started first, each with SIGTERM and waited for before the
# next (SIGKILL after 10 s).
stop_started() {
    local -n started=$1
    local i pid tries
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[i]}
        kill "$pid" 2>/dev/null || continue
        wait "$pid" 2>/dev/null || true
        # wait knows only this shell's own children.
        for ((tries = 0; tries < 100; tries++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
}

# start_xvfb LOG PIDS: starts Xvfb with room for the controller and the kit
# side by side, its messages in LOG, and exports DISPLAY for it. Its process is
# added to the array named PIDS at once, for the caller to end even when Xvfb
# fails to start; that fails after 30 s without a display. Xvfb runs in a
# session of its own: the terminal's Ctrl+C does not reach it, and it stays
# until the programs on it are ended.
start_xvfb() {
    local log=$1
    local -n started_pids=$2
    local xvfb_out display_number
    exec {xvfb_out}< <(exec setsid Xvfb -displayfd 1 -screen 0 1760x1024x24 -nolisten tcp 2>"$log")
    started_pids+=($!)
    if ! read -r -t 30 display_number <&"$xvfb_out"; then
        echo "Xvfb did not start; see $log" >&2
        return 1
    fi
    export DISPLAY=":$display_number"
}

# The Qt the scripts build with: PELTA_QT_MAJOR=6 for Qt 6 (6.4 or later),
# else Qt 5.15. Qt's development packages for each.
PELTA_QT_MAJOR="${PELTA_QT_MAJOR:-5}"
case "$PELTA_QT_MAJOR" in
5) QT_PACKAGES=(qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev) ;;
6) QT_PACKAGES=(qt6-base-dev qt6-base-dev-tools qt6-serialport-dev) ;;
*)
    echo "PELTA_QT_MAJOR is 5 or 6, not \"$PELTA_QT_MAJOR\"" >&2
    return 2
    ;;
esac

# What building the controller, the simulated kit and the tests needs.
BUILD_PACKAGES=(cmake make g++ "${QT_PACKAGES[@]}" fonts-dejavu-core)

# The sanitized build and the fuzzers: clang, its sanitizer and libFuzzer
# runtimes, and llvm-symbolizer for readable reports.
SANITIZER_PACKAGES=(clang libclang-rt-dev llvm)
# Checking the installed files and the Debian package: the menu entry and
# metadata validators, dpkg-shlibdeps and file for cpack, lintian, and udevadm.
PACKAGING_PACKAGES=(desktop-file-utils appstream dpkg-dev file lintian man-db udev)
