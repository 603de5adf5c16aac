#!/usr/bin/env bash
# Builds and starts the controller; see usage below.
set -euo pipefail

usage() {
    cat <<'USAGE'
Usage: tools/run-controller.sh [--no-sim | PORT]
Builds and starts the controller.
  run-controller.sh            start the simulated kit in its window beside the
                               controller, which connects to it
  run-controller.sh PORT       connect to the kit on PORT (for example /dev/ttyACM0)
  run-controller.sh --no-sim   start the controller alone and pick a kit with "Connect"
  run-controller.sh --help     show this help
Without a display the windows run under Xvfb: once the controller has the
port open, a screenshot of the screen is written to the build folder and its
path printed; then everything runs until interrupted (Ctrl+C).
The build folder is build/ (PELTA_BUILD_DIR sets another).
USAGE
}

case "${1:-}" in
-h | --help)
    usage
    exit 0
    ;;
--no-sim | "") ;;
-*)
    echo "Unknown option: $1" >&2
    usage >&2
    exit 2
    ;;
esac
if [ $# -gt 1 ]; then
    echo "Too many arguments" >&2
    usage >&2
    exit 2
fi

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/ensure-packages.sh"

headless=false
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=true
fi

packages=("${BUILD_PACKAGES[@]}")
targets=(pelta-devkit-control pelta-devkit-sim)
if $headless; then
    # The X server, and the Qt tool that takes the screenshot.
    packages+=(xvfb)
    targets+=(grabscreen)
fi
ensure_packages "${packages[@]}"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --parallel "$(nproc)" --target "${targets[@]}"

# Everything started here, ended in reverse order on the way out.
pids=()
trap 'stop_started pids' EXIT
trap 'exit 130' INT TERM

if $headless; then
    echo "No display found: running the windows under Xvfb."
    start_xvfb "$BUILD/xvfb.log" pids || exit 1
fi

# The controller on the left, the kit beside it.
controller=("$BUILD/app/pelta-devkit-control" -qwindowgeometry +0+0)
port=""
case "${1:-}" in
--no-sim)
    ;;
"")
    link="$BUILD/pelta-sim-port"
    # A link left by a kit that did not end cleanly points at a terminal that
    # another program may have by now.
    if [ -L "$link" ]; then
        rm -f "$link"
    fi
    exec {sim_out}< <(exec "$BUILD/sim/pelta-devkit-sim" --window --link "$link" -qwindowgeometry +800+0)
    pids+=($!)
    if ! read -r -t 30 port <&"$sim_out"; then
        echo "The simulated kit did not start" >&2
        exit 1
    fi
    echo "Simulated kit on $port (link: $link)"
    controller+=(--port "$link")
    ;;
*)
    port="$(readlink -f "$1" || echo "$1")"
    controller+=(--port "$1")
    ;;
esac

if ! $headless; then
    "${controller[@]}"
    exit
fi

"${controller[@]}" &
controller_pid=$!
pids+=("$controller_pid")

# Connected once the controller has the port open; its answers follow at once.
has_port_open() {
    local fd
    for fd in /proc/"$controller_pid"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$port" ] && return 0
    done
    return 1
}
if [ -n "$port" ]; then
    for _ in $(seq 300); do
        has_port_open && break
        kill -0 "$controller_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! has_port_open; then
        echo "The controller has not connected to $port; taking the screenshot anyway." >&2
    fi
fi
sleep 1

screenshot="$BUILD/run-controller-screen.png"
if "$BUILD/tools/grabscreen/grabscreen" "$screenshot"; then
    echo "Screenshot of the windows: $screenshot"
fi
echo "Running until interrupted (Ctrl+C)."
wait "$controller_pid" || true
