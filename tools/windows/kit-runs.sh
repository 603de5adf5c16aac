#!/usr/bin/env bash
# Sourced by the scripts that run the Linux and the Windows build against the
# simulated kit and compare what it received: a fresh kit of the Linux build
# for each run, which writes every byte it receives to a record (--record)
# and keeps a link to its port (--link), so that a command after its restart
# finds it again. Wine sees the link as COM5.
#
# The caller sets LINUX (the Linux build), WORK (a folder of its own) and has
# sourced wine-env.sh with a prefix started; KIT_PID holds the running kit.

COM=5
KIT_PID=
KIT_OUT=
KIT_LINK=

# start_kit RECORD OPTION...: a fresh kit started with the OPTIONs, writing
# what it receives to RECORD. It prints its port on each start; KIT_OUT
# reads those lines, and stays open while it runs (it would die writing to
# a pipe nobody reads).
start_kit() {
    local record=$1 port
    shift
    KIT_LINK="$WORK/kit-port"
    rm -f "$record" "$KIT_LINK"
    exec {KIT_OUT}< <(exec "$LINUX/sim/pelta-devkit-sim" --record "$record" --link "$KIT_LINK" "$@" \
                          2> "$record.kit.log")
    KIT_PID=$!
    read -r -t 30 port <&"$KIT_OUT" ||
        { echo "The simulated kit did not start: $(cat "$record.kit.log")" >&2; return 1; }
    wine_com_port "$COM" "$KIT_LINK"
}

# wait_for_kit_restart: waits until the kit serves its port again after a
# restart.
wait_for_kit_restart() {
    local port
    read -r -t 60 port <&"$KIT_OUT" || { echo "The simulated kit did not come back" >&2; return 1; }
}

stop_kit() {
    [ -n "$KIT_PID" ] || return 0
    kill "$KIT_PID" 2>/dev/null || true
    wait "$KIT_PID" 2>/dev/null || true
    exec {KIT_OUT}<&-
    KIT_PID=
}

# stop_program: ends the program the script started in the background, if
# one runs (its process in program_pid).
program_pid=
stop_program() {
    [ -n "$program_pid" ] || return 0
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

# end_with_script: the program and the kit end with the script, however it
# ends; a Ctrl+C ends it with status 130.
end_with_script() {
    trap 'stop_program; stop_kit' EXIT
    trap 'exit 130' INT TERM
}

# kit_port SIDE: the kit's port as the programs of that side (linux or
# windows) name it.
kit_port() {
    if [ "$1" = windows ]; then echo "COM$COM"; else echo "$KIT_LINK"; fi
}

# record_size RECORD
record_size() {
    stat -c %s "$1" 2>/dev/null || echo 0
}

# wait_for_record RECORD [MORE_THAN]: waits until the record holds more than
# MORE_THAN bytes (default 0) and has then held still for a second: the kit
# has every byte that was written to it. Fails after a minute.
wait_for_record() {
    local record=$1 beyond=${2:-0} size last=-1 steady=0 i
    for i in $(seq 600); do
        size=$(record_size "$record")
        if [ "$size" -gt "$beyond" ] && [ "$size" -eq "$last" ]; then
            steady=$((steady + 1))
            [ "$steady" -ge 10 ] && return 0
        else
            steady=0
        fi
        last=$size
        sleep 0.1
    done
    echo "The kit's record $record stayed at $size bytes" >&2
    return 1
}

# peltactl_command SIDE ARG...: sets PELTACTL to that side's peltactl with
# the ARGs, "@PORT" in them standing for the kit's port as that side names
# it, under a timeout: a program that hangs fails the check.
peltactl_command() {
    local side=$1 port argument
    shift
    port=$(kit_port "$side")
    PELTACTL=(timeout --kill-after=10 300)
    if [ "$side" = windows ]; then
        PELTACTL+=("$WINE" "$WINBIN/peltactl.exe")
    else
        PELTACTL+=("$LINUX/cli/peltactl")
    fi
    for argument in "$@"; do
        PELTACTL+=("${argument//@PORT/$port}")
    done
}

run_peltactl() {
    peltactl_command "$@"
    "${PELTACTL[@]}"
}

# same_bytes NAME: the kit received the same bytes in NAME's two runs.
same_bytes() {
    local name=$1
    local linux="$WORK/$name.linux.bytes" windows="$WORK/$name.windows.bytes"
    if [ ! -s "$linux" ] || ! cmp -s "$linux" "$windows"; then
        echo "$name: the kit received different bytes from the Windows build" \
             "($(record_size "$windows") bytes) and the Linux build ($(record_size "$linux") bytes)" >&2
        cmp "$linux" "$windows" >&2 || true
        return 1
    fi
    echo "$name: the same $(record_size "$linux") bytes from both builds"
}

# as_linux_prints FILE: what a program printed, with the Windows line ends
# and the port's names made the same on both sides, and without the lines
# of measured time (stream's summary).
as_linux_prints() {
    sed -e 's/\r$//' -e "s|$KIT_LINK|PORT|g; s|COM$COM|PORT|g" -e '/^\(Time\|Rate\): /d' "$1"
}

# same_prints NAME: both sides printed the same, the port and the time aside.
same_prints() {
    local name=$1 stream
    for stream in out err; do
        if ! cmp -s <(as_linux_prints "$WORK/$name.linux.$stream") \
                    <(as_linux_prints "$WORK/$name.windows.$stream"); then
            echo "$name: the Windows build printed other $stream than the Linux build:" >&2
            diff <(as_linux_prints "$WORK/$name.linux.$stream") \
                 <(as_linux_prints "$WORK/$name.windows.$stream") >&2 || true
            return 1
        fi
    done
}
