#!/usr/bin/env bash
# compare-with-linux.sh LINUX_BUILD WINDOWS_BIN WORK [SCREENSHOT]
# Runs the same commands with the Linux build's programs and with the Windows
# ones under Wine (WINE* set up by the caller, a display in DISPLAY), each
# against a fresh simulated kit of the Linux build that records every byte it
# receives (--record), and fails unless both sent the kit the same bytes.
# Wine sees the kit's pseudo-terminal as COM5. With SCREENSHOT, the
# controller's window under Wine, on Windows' own platform plugin and
# connected to the kit, is saved there.
#
# Only commands that need no answer from the kit are run. Wine 8 (Debian 12's)
# never completes an overlapped wait for incoming bytes (WaitCommEvent with a
# completion routine: its serial driver waits in the calling thread and queues
# no completion), and Qt's serial port on Windows starts every read from that
# completion, so a program under this Wine hears no answer from any COM port:
# info, show, slideshow and restore, which ask the kit for its panel first,
# cannot run here.
set -euo pipefail

LINUX=$1
WINBIN=$2
WORK=$3
SCREENSHOT=${4:-}
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/tools/windows/wine-env.sh"
COM=5

rm -rf "$WORK"
mkdir -p "$WORK/runtime"
chmod 700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime"
kit_pid=
program_pid=
cleanup() {
    local pid
    for pid in "$program_pid" "$kit_pid"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# start_kit RECORD: a fresh kit that writes what it receives to RECORD; its
# port in $kit, and Wine's COM5 pointing at it.
start_kit() {
    local out
    exec {out}< <(exec "$LINUX/sim/pelta-devkit-sim" --blank --record "$1" 2> "$1.kit.log")
    kit_pid=$!
    read -r -t 30 kit <&"$out" || { echo "The simulated kit did not start: $(cat "$1.kit.log")" >&2; return 1; }
    wine_com_port "$COM" "$kit"
}

# kit_port SIDE: the kit's port as the programs of that side name it.
kit_port() {
    if [ "$1" = windows ]; then echo "COM$COM"; else echo "$kit"; fi
}

# Waits until the record has held still for a second: the kit has every
# byte that was written to it.
wait_for_record() {
    local record=$1 size last=-1 steady=0 i
    for i in $(seq 300); do
        size=$(stat -c %s "$record" 2>/dev/null || echo 0)
        if [ "$size" -gt 0 ] && [ "$size" -eq "$last" ]; then
            steady=$((steady + 1))
            [ "$steady" -ge 10 ] && return 0
        else
            steady=0
        fi
        last=$size
        sleep 0.1
    done
}

stop_kit() {
    kill "$kit_pid" 2>/dev/null || true
    wait "$kit_pid" 2>/dev/null || true
    kit_pid=
}

# on_kit NAME SIDE PROGRAM ARGS...: runs a command against a fresh kit; @PORT
# in the arguments stands for the kit's port as that side names it.
on_kit() {
    local name=$1 side=$2
    shift 2
    local record="$WORK/$name.$side.bytes" port arguments=() argument status=0
    start_kit "$record"
    port=$(kit_port "$side")
    for argument in "$@"; do
        arguments+=("${argument//@PORT/$port}")
    done
    "${arguments[@]}" > "$WORK/$name.$side.out" 2> "$WORK/$name.$side.err" < /dev/null || status=$?
    wait_for_record "$record"
    stop_kit
    if [ "$status" -ne 0 ]; then
        echo "$name ($side) failed with exit code $status:" >&2
        cat "$WORK/$name.$side.err" >&2
        return 1
    fi
}

same_bytes() {
    local name=$1
    local linux="$WORK/$name.linux.bytes" windows="$WORK/$name.windows.bytes"
    if [ ! -s "$linux" ] || ! cmp -s "$linux" "$windows"; then
        echo "$name: the kit received different bytes from the Windows build" \
             "($(stat -c %s "$windows" 2>/dev/null || echo 0) bytes) and the Linux build" \
             "($(stat -c %s "$linux" 2>/dev/null || echo 0) bytes)" >&2
        cmp "$linux" "$windows" >&2 || true
        return 1
    fi
    echo "$name: the same $(stat -c %s "$linux") bytes from both builds"
}

check() {
    local name=$1
    shift
    on_kit "$name" linux "$LINUX/cli/peltactl" --port @PORT "$@"
    on_kit "$name" windows "$WINE" "$WINBIN/peltactl.exe" --port @PORT "$@"
    same_bytes "$name"
}

check fill fill white
check clear clear
check led-default led 12.5 --default
check led-off led off
check reset reset

# The controller's connection: what it sends as it opens the port.
controller_on_kit() {
    local side=$1
    shift
    local record="$WORK/controller.$side.bytes"
    start_kit "$record"
    "$@" --port "$(kit_port "$side")" > "$WORK/controller.$side.log" 2>&1 &
    program_pid=$!
    wait_for_record "$record"
}

stop_controller() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    stop_kit
}

controller_on_kit linux env QT_QPA_PLATFORM=offscreen "$LINUX/app/pelta-devkit-control"
stop_controller
controller_on_kit windows env -u QT_QPA_PLATFORM "$WINE" "$WINBIN/pelta-devkit-control.exe"
if [ -n "$SCREENSHOT" ]; then
    mkdir -p "$(dirname "$SCREENSHOT")"
    "$LINUX/tools/grabscreen/grabscreen" "$SCREENSHOT"
fi
stop_controller
same_bytes controller
[ -z "$SCREENSHOT" ] || echo "The controller under Wine: $SCREENSHOT"
