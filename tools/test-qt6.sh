#!/usr/bin/env bash
# CI on this machine with Qt 6 (Debian 12 has Qt 6.4): builds everything with
# -DPELTA_QT_MAJOR=6 and runs the plain suite. The package checks, the
# sanitized build and the fuzzers run with Qt 5 (tools/run-tests.sh) and, for
# Qt 6's package, on Debian 13 (tools/test-debian13.sh).
#   PELTA_BUILD_DIR   the build folder (default build-qt6/)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build-qt6}"
export PELTA_QT_MAJOR=6
source "$ROOT/tools/ensure-packages.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
echo "== Qt $(dpkg-query -W -f='${Version}' qt6-base-dev), $(g++ --version | head -n 1)"

start=$SECONDS
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTA_QT_MAJOR=6 -DPELTA_BUILD_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"
echo "== Built with Qt 6 in $((SECONDS - start)) s"

start=$SECONDS
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -LE packaging)
echo "== The plain suite passed with Qt 6 in $((SECONDS - start)) s"
