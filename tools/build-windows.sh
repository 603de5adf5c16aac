#!/usr/bin/env bash
# Builds the controller and peltactl for 64-bit Windows, with their tests, and
# makes the zip and the installer, in build-windows/ (or PELTA_WINDOWS_BUILD_DIR):
#   pelta-devkit-control-<version>-win64.zip   runs from any folder
#   pelta-devkit-control-<version>-win64.exe   the installer
#
# The first run also builds Qt for Windows from Debian's Qt source packages
# (about 20 minutes on 2 cores; 102 MB kept) into ~/.cache/pelta-devkit (or
# PELTA_CACHE_DIR); later runs reuse it.
# Qt Serial Port's sources are taken from PELTA_QTSERIALPORT_SOURCE, a path to
# its 5.15.8 tarball, when the Debian archive does not serve them.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
source "$ROOT/tools/ensure-packages.sh"
source "$ROOT/tools/windows-qt.sh"

case "${1:-}" in
    -h|--help)
        print_usage "${BASH_SOURCE[0]}"
        exit 0 ;;
esac

ensure_packages cmake make "${WINDOWS_PACKAGES[@]}"
QT_PREFIX=$(ensure_windows_qt)

cmake -S "$ROOT" -B "$BUILD" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/tools/windows/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$QT_PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DPELTA_BUILD_TESTS=ON -DPELTA_BUILD_TOOLS=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
(cd "$BUILD" && cpack -G ZIP && cpack -G NSIS)
ls -l "$BUILD"/pelta-devkit-control-*-win64.zip "$BUILD"/pelta-devkit-control-*-win64.exe
