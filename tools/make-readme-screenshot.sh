#!/usr/bin/env bash
# Takes the README's screenshot, docs/screenshot.png, under Xvfb: the
# controller and the simulated kit side by side after a photo was dropped on
# a colour panel. Run it again whenever the windows change.
#   make-readme-screenshot.sh [PHOTO]   (default docs/photos/coffee.png)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/ensure-packages.sh"
PHOTO="${1:-$ROOT/docs/photos/coffee.png}"

ensure_packages "${BUILD_PACKAGES[@]}" xvfb

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTA_QT_MAJOR="$PELTA_QT_MAJOR"
cmake --build "$BUILD" --parallel "$(nproc)" --target readmeshot

xvfb=()
trap 'stop_started xvfb' EXIT
start_xvfb "$BUILD/xvfb.log" xvfb || exit 1

QT_QPA_PLATFORM=xcb "$BUILD/tools/readmeshot/readmeshot" "$PHOTO" "$ROOT/docs/screenshot.png"
echo "Wrote $ROOT/docs/screenshot.png"
