#!/usr/bin/env bash
# Builds everything and runs every test, headless: the plain build first, then
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# together with the fuzzers.
#   PELTA_BUILD_DIR   the plain build's folder (default build/; the sanitized
#                     one is beside it, its name and -sanitize)
#   PELTA_QT_MAJOR    6 builds with Qt 6 (6.4 or later), else Qt 5.15
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/ensure-packages.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTA_QT_MAJOR="$PELTA_QT_MAJOR" -DPELTA_BUILD_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600)

bash "$ROOT/tools/run-sanitized.sh"
