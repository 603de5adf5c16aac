#!/usr/bin/env bash
# Builds everything and runs every test, headless: the plain build first, then
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# together with the fuzzers.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/ensure-packages.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTA_BUILD_TESTS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600)

bash "$ROOT/tools/run-sanitized.sh"
