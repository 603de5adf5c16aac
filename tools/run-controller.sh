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
It builds every program (the controller, the simulated kit and peltactl) and
their manual pages, and says at the end how to drive the kit with peltactl.
Without a display the windows run under Xvfb: once the controller has the
port open, a screenshot of the screen is written to the build folder and its
path printed. Everything runs until the controller's window is closed or the
command is interrupted (Ctrl+C), which ends the controller, then the kit,
then Xvfb.
The build folder is build/ (PELTA_BUILD_DIR sets another). It builds with
Qt 5.15, or with Qt 6 (6.4 or later) when PELTA_QT_MAJOR=6.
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
# Every program and the manual pages, so that the README's next steps work.
targets=(pelta-devkit-control pelta-devkit-sim peltactl pelta-manpages)
if $headless; then
    # The X server, and the Qt tool that takes the screenshot.
    packages+=(xvfb)
    targets+=(grabscreen)
fi
ensure_packages "${packages[@]}"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTA_QT_MAJOR="$PELTA_QT_MAJOR"
cmake --build "$BUILD" --parallel "$(nproc)" --target "${targets[@]}"

# A path as the user would type it here.
shown_path() {
    case "$1" in
    "$PWD"/*) echo "${1#"$PWD"/}" ;;
    *) echo "$1" ;;
    esac
}

# Everything started here runs in a session of its own, out of reach of the
# terminal's Ctrl+C, and is ended in reverse order on the way out: the
# controller first, gently (it closes as its close button closes it, which
# releases the port's lock), then the kit, then the X server they show on.
pids=()
trap 'trap "" INT TERM HUP; stop_started pids' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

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
    exec {sim_out}< <(exec setsid "$BUILD/sim/pelta-devkit-sim" --window --link "$link" -qwindowgeometry +800+0)
    pids+=($!)
    if ! read -r -t 30 port <&"$sim_out"; then
        echo "The simulated kit did not start" >&2
        exit 1
    fi
    echo "Simulated kit on $port (link: $(shown_path "$link"))"
    controller+=(--port "$link")
    kit_port="$(shown_path "$link")"
    ;;
*)
    port="$(readlink -f "$1" || echo "$1")"
    controller+=(--port "$1")
    kit_port="$1"
    ;;
esac

peltactl="$(shown_path "$BUILD/cli/peltactl")"
# How to drive the kit from another terminal; the controller keeps the port
# while it is connected.
tell_peltactl() {
    if [ -n "${kit_port:-}" ]; then
        echo "The controller keeps the kit's port while connected: press Disconnect there, then"
        echo "drive the kit from another terminal with peltactl:"
        echo "    $peltactl --port $kit_port info"
    else
        echo "Drive a kit from another terminal: $peltactl --port PORT info ($peltactl list names the kits)"
    fi
}

setsid "${controller[@]}" &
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
        echo "The controller has not connected to $port." >&2
    fi
fi
# What the controller prints as it connects comes before the last lines.
sleep 1

if $headless; then
    screenshot="$BUILD/run-controller-screen.png"
    if "$BUILD/tools/grabscreen/grabscreen" "$screenshot"; then
        echo "Screenshot of the windows: $(shown_path "$screenshot")"
    fi
    tell_peltactl
    echo "Running until interrupted (Ctrl+C)."
else
    tell_peltactl
    echo "Running until the controller's window is closed or interrupted (Ctrl+C)."
fi
wait "$controller_pid" || true
