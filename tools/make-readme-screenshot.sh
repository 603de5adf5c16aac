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

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --parallel "$(nproc)" --target readmeshot

exec {xvfb_out}< <(exec Xvfb -displayfd 1 -screen 0 1760x800x24 -nolisten tcp 2>"$BUILD/xvfb.log")
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
if ! read -r -t 30 display_number <&"$xvfb_out"; then
    echo "Xvfb did not start; see $BUILD/xvfb.log" >&2
    exit 1
fi

DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb \
    "$BUILD/tools/readmeshot/readmeshot" "$PHOTO" "$ROOT/docs/screenshot.png"
echo "Wrote $ROOT/docs/screenshot.png"
