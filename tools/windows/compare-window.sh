#!/usr/bin/env bash
# compare-window.sh LINUX_BUILD WINDOWS_BUILD WINDOWS_BIN QT_PREFIX WORK SCREENSHOT
# The controller's window against the simulated kit (see kit-runs.sh), with
# the Linux build and with the Windows one under Wine (WINE* set up by the
# caller, its prefix started, a display in DISPLAY), each on a fresh kit set
# up alike by the Linux build's peltactl:
#  - the suite tst_windowonkit: the window shows what the kit reports, sends a
#    dropped picture file and lets go of the kit after "Restore Factory
#    Images"; on Windows on Windows' own platform plugin, with Qt from
#    QT_PREFIX;
#  - the controller from WINDOWS_BIN with --port: its window under Wine, once
#    the kit's answers have arrived, is saved as SCREENSHOT.
# Each must send the kit the same bytes on both sides.
set -euo pipefail

LINUX=$1
WINBUILD=$2
WINBIN=$3
QT_PREFIX=$4
WORK=$5
SCREENSHOT=$6
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/tools/windows/wine-env.sh"
source "$ROOT/tools/windows/kit-runs.sh"

rm -rf "$WORK"
mkdir -p "$WORK"
end_with_script

# A kit as tst_windowonkit expects it: settings apart from a fresh kit's and
# from the window's own, so that each shown value comes from the kit.
start_set_kit() {
    start_kit "$1" --model LPM027M128B --firmware 2.4-kit
    "$LINUX/cli/peltactl" --port "$KIT_LINK" slides 4 --delay 1.5 > /dev/null
    "$LINUX/cli/peltactl" --port "$KIT_LINK" led 12.5 --default > /dev/null
}

echo "== The controller's window against the simulated kit, beside the Linux build's"

mapfile -t suite_environment < <(suite_environment "$QT_PREFIX")
for side in linux windows; do
    record="$WORK/window-suite.$side.bytes"
    log="$WORK/window-suite.$side.log"
    start_set_kit "$record"
    status=0
    if [ "$side" = windows ]; then
        env -u QT_QPA_PLATFORM "${suite_environment[@]}" PELTA_TEST_KIT_PORT="$(kit_port windows)" \
            timeout --kill-after=10 600 "$WINE" "$WINBUILD/tests/ui/tst_windowonkit.exe" \
            -o "$(wine_path "$log"),txt" > /dev/null 2>&1 < /dev/null || status=$?
    else
        QT_QPA_PLATFORM=offscreen PELTA_TEST_KIT_PORT="$(kit_port linux)" \
            timeout --kill-after=10 600 "$LINUX/tests/ui/tst_windowonkit" \
            -o "$log,txt" > /dev/null 2>&1 < /dev/null || status=$?
    fi
    wait_for_record "$record"
    stop_kit
    if [ "$status" -ne 0 ] || grep -q '^SKIP' "$log"; then
        echo "tst_windowonkit ($side) did not pass:" >&2
        grep -v '^PASS' "$log" >&2
        exit 1
    fi
done
grep '^PASS.*::[a-z]' "$WORK/window-suite.windows.log" | sed 's/\r$//; s/^/Windows: /'
same_bytes window-suite

# The controller program: what it sends as it connects and hears the kit.
for side in linux windows; do
    record="$WORK/controller.$side.bytes"
    start_set_kit "$record"
    size=$(record_size "$record")
    if [ "$side" = windows ]; then
        env -u QT_QPA_PLATFORM "$WINE" "$WINBIN/pelta-devkit-control.exe" --port "$(kit_port windows)" \
            > "$WORK/controller.windows.log" 2>&1 < /dev/null &
    else
        QT_QPA_PLATFORM=offscreen "$LINUX/app/pelta-devkit-control" --port "$(kit_port linux)" \
            > "$WORK/controller.linux.log" 2>&1 < /dev/null &
    fi
    program_pid=$!
    wait_for_record "$record" "$size"
    if [ "$side" = windows ]; then
        # The answers are in the window a moment after the last command.
        sleep 2
        mkdir -p "$(dirname "$SCREENSHOT")"
        "$LINUX/tools/grabscreen/grabscreen" "$SCREENSHOT"
    fi
    stop_program
    stop_kit
done
same_bytes controller
echo "The controller under Wine, connected: $SCREENSHOT"
