#!/usr/bin/env bash
# Tests the Windows build (made by build-windows.sh) under Wine, headless, as
# root:
#  1. the test suites built for Windows, on Qt's minimal platform under Xvfb;
#  2. the installer, silently: it installs the programs, the installed peltactl
#     answers, and the uninstaller removes them;
#  3. the programs from the unpacked zip against the simulated kit of the
#     Linux build (built here in build/ when missing), whose port Wine sees as
#     COM5, each check on a fresh kit: every peltactl command sends the kit the
#     same bytes as the Linux build's, ends with the same exit code and prints
#     what the kit reported as it does, Ctrl+C from a Windows console included
#     (tools/windows/compare-with-linux.sh);
#  4. the controller's window against the kit: the suite tst_windowonkit on
#     both systems, the controller itself, the same bytes from both, and its
#     window under Wine saved as build-windows/wine-test/windows-controller.png
#     (tools/windows/compare-window.sh).
# The Wine is Wine 10 from a Debian 13 root kept in the cache beside the
# Windows Qt (made when missing: 3 to 4 minutes and 1.1 GB), with a small
# library preloaded that gives pseudo-terminals modem lines: Debian 12's
# older Wine never delivers a COM port's bytes to a Qt program (see
# tools/windows/wine-env.sh). Nothing stays mounted after it and nothing it
# started runs on, also after Ctrl+C.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}"
WINBUILD="${PELTA_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
source "$ROOT/tools/ensure-packages.sh"
source "$ROOT/tools/windows-qt.sh"

case "${1:-}" in
    -h|--help)
        print_usage "${BASH_SOURCE[0]}"
        exit 0 ;;
esac

QT_PREFIX=$(qt_windows_prefix)
if [ ! -f "$QT_PREFIX/.complete" ] || [ ! -f "$WINBUILD/CMakeCache.txt" ]; then
    echo "No Windows build yet: run tools/build-windows.sh first." >&2
    exit 1
fi
ensure_packages cmake make "${WINDOWS_PACKAGES[@]}" "${BUILD_PACKAGES[@]}" xvfb xauth
[ "$(id -u)" -eq 0 ] || { echo "The Windows tests run Wine in a Debian root: run them as root." >&2; exit 1; }

# The root's packages: Wine 10, 64-bit (with it come fontconfig and the DejaVu
# fonts, in which it draws the programs' text).
WINE_ROOT_PACKAGES=(wine64)

# For the end-to-end part, the Linux build: the simulated kit, and the
# programs whose bytes the Windows ones must send too.
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$BUILD" --parallel "$(nproc)" \
    --target pelta-devkit-sim peltactl pelta-devkit-control grabscreen tst_windowonkit > /dev/null
wine_root=$(ensure_debian_root wine "${WINE_ROOT_PACKAGES[@]}")

WORK="$WINBUILD/wine-test"
rm -rf "$WORK"
mkdir -p "$WORK"
source "$ROOT/tools/windows/wine-env.sh"
build_modem_lines "$WORK/modemlines/libmodemlines.so"
# What Wine's programs reach: the checkout and the builds, Qt and the
# compiler's runtime for the suites.
use_wine_root "$wine_root" "$WORK/modemlines/libmodemlines.so" \
    "$ROOT" "$WINBUILD" "$BUILD" "$QT_PREFIX" "$(mingw_runtime_dir)" /usr/x86_64-w64-mingw32/lib

pids=()
cleanup() {
    stop_started pids
    stop_wine
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Wine makes real windows even for Qt's minimal platform: an X display for it.
start_xvfb "$WORK/xvfb.log" pids
start_wine "$WORK/prefix"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WINBUILD/CMakeCache.txt")
package="pelta-devkit-control-$version-win64"

run_suites() {
    echo "== The Windows test suites under Wine"
    local environment status=0
    mapfile -t environment < <(suite_environment "$QT_PREFIX")
    env "${environment[@]}" ctest --test-dir "$WINBUILD" --output-on-failure --timeout 600 || status=$?
    if [ "$status" -ne 0 ]; then
        # Each suite's log, but for the passed cases.
        local name log
        while IFS=: read -r _ name; do
            log=$(find "$WINBUILD/tests" -name "$name.log" | head -n1)
            [ -n "$log" ] && { echo "--- $name"; grep -v '^PASS' "$log"; }
        done < "$WINBUILD/Testing/Temporary/LastTestsFailed.log"
        return "$status"
    fi
}

unpack_zip() {
    rm -rf "$WORK/zip"
    mkdir -p "$WORK/zip"
    unzip -q "$WINBUILD/$package.zip" -d "$WORK/zip"
    echo "$WORK/zip/$package/bin"
}

run_end_to_end() {
    local bin
    bin=$(unpack_zip)
    bash "$ROOT/tools/windows/compare-with-linux.sh" "$BUILD" "$bin" "$WORK/commands"
    bash "$ROOT/tools/windows/compare-window.sh" "$BUILD" "$WINBUILD" "$bin" "$QT_PREFIX" \
        "$WORK/window" "$WORK/windows-controller.png"
}

run_installer() {
    echo "== The installer, silently"
    local programs target
    programs=$(wine_unix_path 'C:\Program Files')
    target="$programs/Orva Pelta Devkit Control"
    wine_run "$WINBUILD/$package.exe" /S
    [ -f "$target/bin/peltactl.exe" ] && [ -f "$target/bin/pelta-devkit-control.exe" ] || {
        echo "The installer did not install the programs into $target" >&2; return 1; }
    local answer
    answer=$(wine_run "$target/bin/peltactl.exe" --version | tr -d '\r')
    echo "installed peltactl --version: $answer"
    [[ "$answer" == *"$version"* ]] || { echo "The installed peltactl did not answer its version" >&2; return 1; }
    # The uninstaller copies itself away and runs from there, so its end is
    # seen in the folder it removes.
    wine_run "$target/Uninstall.exe" /S
    local i
    for i in $(seq 120); do
        [ -e "$target/bin/peltactl.exe" ] || break
        sleep 0.5
    done
    [ ! -e "$target/bin/peltactl.exe" ] || { echo "The uninstaller left the programs in $target" >&2; return 1; }
    echo "installed, answered and uninstalled"
}

run_suites
run_installer
run_end_to_end
echo "Windows build: every test passed under Wine ($SECONDS s)."
