#!/usr/bin/env bash
# compare-with-linux.sh LINUX_BUILD WINDOWS_BIN WORK
# Runs every peltactl command with the Linux build and with the Windows one
# under Wine (WINE* set up by the caller, its prefix started, a display in
# DISPLAY), each against a fresh simulated kit of the Linux build (see
# kit-runs.sh), and fails unless the Windows build sent the kit the same
# bytes, ended with the same exit code and, where the output says what the
# kit reported, printed the same, the port's name aside. Ctrl+C reaches
# `show --watch` as Windows delivers it from a console (consolectrlc.c, built
# here with the cross compiler).
set -euo pipefail

LINUX=$1
WINBIN=$2
WORK=$3
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/tools/windows/wine-env.sh"
source "$ROOT/tools/windows/kit-runs.sh"

rm -rf "$WORK"
mkdir -p "$WORK/pictures"
end_with_script

# with_orientation JPEG TAG: the JPEG with an Exif segment right after its
# start that holds only the orientation tag, as a phone writes it.
with_orientation() {
    printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00II\x2a\x00\x08\x00\x00\x00'
    printf '\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00'
    printf "\\x$(printf %02x "$2")\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    tail -c +3 "$1"
}

# The pictures: the README's photos, a JPEG of one with the tag of a portrait
# photo (turn a quarter clockwise), and three frames for stream and watch.
PICTURES="$WORK/pictures"
cp "$ROOT/docs/photos/chelsea.png" "$ROOT/docs/photos/coffee.png" "$PICTURES/"
"$LINUX/cli/peltactl" preview "$PICTURES/coffee.png" --model LPM027M128B --dither threshold \
    -o "$PICTURES/coffee.jpg" > /dev/null
with_orientation "$PICTURES/coffee.jpg" 6 > "$PICTURES/portrait.jpg"
frames=()
for frame in 0_zezarize 1_test_card 2_monalisa; do
    cp "$(ls "$ROOT"/resources/lcd_images/bw_240x400/"$frame"*.png | head -n1)" "$PICTURES/$frame.png"
    frames+=("$PICTURES/$frame.png")
done

# check NAME [KIT_OPTION...] -- STEP ARG...: runs "STEP SIDE FILES ARG..." for
# each side against a fresh kit started with the KIT_OPTIONs, FILES being
# where the run's own files start; both must end with exit code 0, send the
# kit the same bytes and print the same.
check() {
    local name=$1 options=() side status
    shift
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    for side in linux windows; do
        start_kit "$WORK/$name.$side.bytes" "${options[@]}"
        status=0
        "$1" "$side" "$WORK/$name.$side" "${@:2}" > "$WORK/$name.$side.out" \
            2> "$WORK/$name.$side.err" < /dev/null || status=$?
        wait_for_record "$WORK/$name.$side.bytes"
        stop_kit
        if [ "$status" -ne 0 ]; then
            echo "$name ($side) failed with exit code $status:" >&2
            cat "$WORK/$name.$side.err" >&2
            return 1
        fi
    done
    same_bytes "$name" && same_prints "$name"
}

# Steps: SIDE FILES ARG...
on_kit() {
    local side=$1
    shift 2
    run_peltactl "$side" --port @PORT "$@"
}
# The kit restarts after the restore; the next command, once it is back,
# finds it again.
restore_then_info() {
    on_kit "$@" restore --yes && wait_for_kit_restart && on_kit "$@" info
}
store_then_recall() {
    on_kit "$@" store 3 && on_kit "$@" recall 2
}
stream_from_pipe() {
    cat "${frames[@]}" | on_kit "$@" stream - --fps 4
}

replace_file() {
    cp "$1" "$2.new"
    mv "$2.new" "$2"
}
# show --watch, the file changed twice, then Ctrl+C: from a console on
# Windows, as SIGINT on Linux. With --json, for the summary that says how
# many uploads the kit got.
watch_then_ctrl_c() {
    local side=$1 files=$2 record="$2.bytes" watched="$2.watched.png" size status=0
    cp "${frames[0]}" "$watched"
    if [ "$side" = windows ]; then
        rm -f "$files.cue"
        timeout --kill-after=10 300 "$WINE" "$WORK/consolectrlc.exe" "$(wine_path "$files.cue")" \
            "$WINBIN/peltactl.exe" --port "$(kit_port windows)" show "$(wine_path "$watched")" --watch --json &
    else
        # Not under timeout, which would hand the program the signal twice.
        "$LINUX/cli/peltactl" --port "$(kit_port linux)" show "$watched" --watch --json &
    fi
    program_pid=$!
    wait_for_record "$record"
    for frame in "${frames[@]:1}"; do
        size=$(record_size "$record")
        replace_file "$frame" "$watched"
        wait_for_record "$record" "$size"
    done
    if [ "$side" = windows ]; then touch "$files.cue"; else kill -INT "$program_pid"; fi
    wait "$program_pid" || status=$?
    program_pid=
    echo "exit code $status"
}

# The kit pulled during a restore: stopped before the command starts, it
# runs in steps of a few milliseconds until it has the command's question
# for the panel, and one more to answer it; then the pictures wait in the
# terminal, and it is pulled (ended). The command must end at once, the kit
# lost. (On a busy machine a step may last long enough for the whole
# restore: then the run is tried again.)
step_kit() {
    kill -CONT "$KIT_PID"
    sleep 0.005
    kill -STOP "$KIT_PID"
}
pulled_during_restore() {
    local side=$1 files=$2 status=0 i
    kill -STOP "$KIT_PID"
    peltactl_command "$side" --port @PORT restore --yes
    "${PELTACTL[@]}" &
    program_pid=$!
    for i in $(seq 3000); do
        [ "$(record_size "$files.bytes")" -lt 3 ] || break
        step_kit
    done
    step_kit
    sleep 1
    kill -TERM "$KIT_PID"
    kill -CONT "$KIT_PID"
    stop_kit
    for i in $(seq 300); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        echo "restore went on for 30 s after the kit was pulled" >&2
        return 1
    fi
    wait "$program_pid" || status=$?
    program_pid=
    echo "exit code $status"
}

echo "== peltactl.exe against the simulated kit, beside the Linux build's peltactl"
check info -- on_kit info
check info-json -- on_kit info --json
check show-mono -- on_kit show "$PICTURES/chelsea.png"
check show-colour --model LPM027M128B -- on_kit show "$PICTURES/chelsea.png"
check show-turned-panel --model LS013B7DH05 -- on_kit show "$PICTURES/chelsea.png"
check show-tagged-jpeg --model LPM027M128B -- on_kit show "$PICTURES/portrait.jpg"
check slideshow-start -- on_kit slideshow "${frames[@]}" --delay 0.5 --start
check store-recall --model LPM027M128B -- store_then_recall
check restore-then-info --model LPM027M128B -- restore_then_info
check stream-fps -- stream_from_pipe
check fill -- on_kit fill white
check clear -- on_kit clear
check led-default -- on_kit led 12.5 --default
check led-off -- on_kit led off
check reset -- on_kit reset

x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -Werror -municode -o "$WORK/consolectrlc.exe" \
    "$ROOT/tools/windows/consolectrlc.c"
check watch-ctrl-c -- watch_then_ctrl_c
echo "watch-ctrl-c: $(tail -n1 "$WORK/watch-ctrl-c.linux.out") on both after Ctrl+C, and the same summary:" \
     "$(as_linux_prints "$WORK/watch-ctrl-c.linux.out" | grep -v '^exit code' | tr -d ' \n')"

# export: no kit; the same files (a folder of them for several pictures).
# A C header names the command that wrote it, so both run it alike, from a
# folder of their own.
for format in bin c; do
    arguments=(export "${frames[@]/#$WORK/..}" --model LS027B7DH01 --format "$format" -o "$format")
    mkdir "$WORK/export.linux" "$WORK/export.windows"
    (cd "$WORK/export.linux" && "$LINUX/cli/peltactl" "${arguments[@]}")
    (cd "$WORK/export.windows" && "$WINE" "$WINBIN/peltactl.exe" "${arguments[@]}" < /dev/null)
    diff -r "$WORK/export.linux" "$WORK/export.windows" ||
        { echo "export --format $format: the files differ" >&2; exit 1; }
    echo "export-$format: the same $(ls "$WORK/export.linux/$format" | wc -l) files" \
         "($(cat "$WORK/export.linux/$format"/* | wc -c) bytes) from both builds"
    rm -rf "$WORK/export.linux" "$WORK/export.windows"
done

for side in linux windows; do
    for attempt in 1 2 3 4 5; do
        start_kit "$WORK/pulled.$side.bytes" --model LPM027M128B
        pulled_during_restore "$side" "$WORK/pulled.$side" > "$WORK/pulled.$side.out" \
            2> "$WORK/pulled.$side.err" < /dev/null || { cat "$WORK/pulled.$side.err" >&2; exit 1; }
        grep -qx 'exit code 0' "$WORK/pulled.$side.out" || break
    done
done
same_prints pulled
grep -qx 'exit code 3' "$WORK/pulled.windows.out" ||
    { echo "kit pulled during restore: $(cat "$WORK/pulled.windows.out")" >&2; exit 1; }
echo "pulled-during-restore: exit code 3 on both and the same message," \
     "the kit pulled after $(record_size "$WORK/pulled.windows.bytes") bytes from Windows:" \
     "$(as_linux_prints "$WORK/pulled.linux.err")"
