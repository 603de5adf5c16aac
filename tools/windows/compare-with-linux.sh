#!/usr/bin/env bash
# compare-with-linux.sh LINUX_BUILD WINDOWS_BIN WORK SCREENSHOT
# Runs the same commands with the Linux build's programs and with the Windows
# ones under Wine (WINE* set up by the caller, a display in DISPLAY), each
# against the simulated kit through a relay that records every byte the kit
# receives, and fails unless both sent the kit the same bytes. The controller
# under Wine, with Windows' own platform plugin, is saved as SCREENSHOT.
set -euo pipefail

LINUX=$1
WINBIN=$2
WORK=$3
SCREENSHOT=$4
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/tools/windows/wine-env.sh"
COM=5

rm -rf "$WORK"
mkdir -p "$WORK"
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT

exec {sim_out}< <(exec "$LINUX/sim/pelta-devkit-sim" 2> "$WORK/sim.log")
pids+=($!)
read -r -t 30 kit <&"$sim_out" || { echo "The simulated kit did not start" >&2; exit 1; }
relay="$WORK/relay"

# open_relay RECORD: a pseudo-terminal at $relay whose bytes reach the kit and
# are written to RECORD; it ends when its user closes it.
open_relay() {
    rm -f "$relay"
    socat -r "$1" PTY,link="$relay",rawer,wait-slave GOPEN:"$kit",rawer 2> "$1.log" &
    relay_pid=$!
    local i
    for i in $(seq 100); do
        [ -e "$relay" ] && return 0
        sleep 0.1
    done
    echo "The relay to the kit did not start: $(cat "$1.log")" >&2
    return 1
}

close_relay() {
    local i
    for i in $(seq 100); do
        kill -0 "$relay_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$relay_pid" 2>/dev/null || true
    wait "$relay_pid" 2>/dev/null || true
}

# on_kit NAME SIDE PROGRAM ARGS...: runs a command through the relay.
on_kit() {
    local name=$1 side=$2
    shift 2
    open_relay "$WORK/$name.$side.bytes"
    local status=0
    "$@" > "$WORK/$name.$side.out" 2> "$WORK/$name.$side.err" < /dev/null || status=$?
    close_relay
    if [ "$status" -ne 0 ]; then
        echo "$name ($side) failed with exit code $status:" >&2
        cat "$WORK/$name.$side.err" >&2
        return 1
    fi
}

same_bytes() {
    local name=$1
    if ! cmp -s "$WORK/$name.linux.bytes" "$WORK/$name.windows.bytes"; then
        echo "$name: the kit received different bytes from the Windows build" \
             "($(stat -c %s "$WORK/$name.windows.bytes") bytes) and the Linux build" \
             "($(stat -c %s "$WORK/$name.linux.bytes") bytes)" >&2
        cmp "$WORK/$name.linux.bytes" "$WORK/$name.windows.bytes" >&2 || true
        return 1
    fi
    echo "$name: the same $(stat -c %s "$WORK/$name.linux.bytes") bytes from both builds"
}

picture_a="$ROOT/docs/photos/chelsea.png"
picture_b="$ROOT/docs/photos/coffee.png"
cp "$picture_a" "$picture_b" "$WORK/"
a_win=$(wine_path "$WORK/chelsea.png")
b_win=$(wine_path "$WORK/coffee.png")
wine_com_port "$COM" "$relay"

check() {
    local name=$1
    shift
    local linux_args=() windows_args=() argument
    for argument in "$@"; do
        case "$argument" in
            @A) linux_args+=("$WORK/chelsea.png"); windows_args+=("$a_win") ;;
            @B) linux_args+=("$WORK/coffee.png"); windows_args+=("$b_win") ;;
            *) linux_args+=("$argument"); windows_args+=("$argument") ;;
        esac
    done
    on_kit "$name" linux "$LINUX/cli/peltactl" --port "$relay" "${linux_args[@]}"
    on_kit "$name" windows "$WINE" "$WINBIN/peltactl.exe" --port "COM$COM" "${windows_args[@]}"
    same_bytes "$name"
}

check info info --json
tr -d '\r' < "$WORK/info.windows.out" | cmp -s - "$WORK/info.linux.out" ||
    { echo "info --json: the Windows build printed something else than the Linux build" >&2; exit 1; }
check show show @A
check slideshow slideshow @A @B --delay 1.5
check fill fill white

# The controller's connection: what it sends until it has the kit's answers.
controller_on_kit() {
    local side=$1
    shift
    open_relay "$WORK/controller.$side.bytes"
    "$@" > "$WORK/controller.$side.log" 2>&1 &
    local pid=$! i size last=-1 steady=0
    for i in $(seq 300); do
        size=$(stat -c %s "$WORK/controller.$side.bytes" 2>/dev/null || echo 0)
        if [ "$size" -gt 0 ] && [ "$size" -eq "$last" ]; then
            steady=$((steady + 1))
            [ "$steady" -ge 20 ] && break
        else
            steady=0
        fi
        last=$size
        sleep 0.1
    done
    controller_pid=$pid
}

controller_on_kit linux env QT_QPA_PLATFORM=offscreen "$LINUX/app/pelta-devkit-control" --port "$relay"
kill "$controller_pid"; wait "$controller_pid" 2>/dev/null || true
close_relay
controller_on_kit windows env -u QT_QPA_PLATFORM "$WINE" "$WINBIN/pelta-devkit-control.exe" --port "COM$COM"
sleep 2
mkdir -p "$(dirname "$SCREENSHOT")"
"$LINUX/tools/grabscreen/grabscreen" "$SCREENSHOT"
kill "$controller_pid"; wait "$controller_pid" 2>/dev/null || true
close_relay
same_bytes controller
echo "The controller under Wine: $SCREENSHOT"

# Last, as it ends with the board's restart, which moves the kit to a new port.
check restore restore --yes
