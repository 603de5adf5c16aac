#!/usr/bin/env bash
# Builds and starts the controller.
#   run-controller.sh            start the simulated kit and connect to it
#   run-controller.sh PORT       connect to the kit on PORT (for example /dev/ttyACM0)
#   run-controller.sh --no-sim   start the controller alone and pick a kit with "Connect"
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/ensure-packages.sh"

packages=("${BUILD_PACKAGES[@]}")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    packages+=(xvfb xauth)
fi
ensure_packages "${packages[@]}"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --parallel "$(nproc)" --target pelta-devkit-control pelta-devkit-sim

controller=("$BUILD/app/pelta-devkit-control")
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

case "${1:-}" in
--no-sim)
    ;;
"")
    link="$BUILD/pelta-sim-port"
    exec 3< <("$BUILD/sim/pelta-devkit-sim" --link "$link")
    sim_pid=$!
    read -r sim_port <&3
    echo "Simulated kit on $sim_port (link: $link)"
    controller+=(--port "$link")
    ;;
*)
    controller+=(--port "$1")
    ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running the controller under Xvfb."
    xvfb-run -a -s "-screen 0 1280x800x24" "${controller[@]}"
else
    "${controller[@]}"
fi
