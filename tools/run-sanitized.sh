#!/usr/bin/env bash
# The test suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, in its own build folder beside the plain one,
# then each fuzzer for a bounded time from a copy of its seed corpus. A report
# of a sanitizer, from a test or from any program a test starts, or a fuzzer's
# finding fails the run.
#   PELTA_FUZZ_SECONDS   how long each in-memory fuzzer runs (default 60); the
#                        end-to-end ones, far slower a run, get half of it
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build}-sanitize"
FUZZ_SECONDS="${PELTA_FUZZ_SECONDS:-60}"
# The in-memory targets take the library's code thousands of times a second;
# the end-to-end ones take the real bounds and panels, and far fewer inputs.
FAST_FUZZERS=(answerreader smallpictures)
SLOW_FUZZERS=(answers imageencoder framesplitter)
FUZZERS=("${FAST_FUZZERS[@]}" "${SLOW_FUZZERS[@]}")
source "$ROOT/tools/ensure-packages.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DPELTA_QT_MAJOR="$PELTA_QT_MAJOR" -DPELTA_BUILD_TESTS=ON -DPELTA_SANITIZE=ON -DPELTA_BUILD_FUZZERS=ON
cmake --build "$BUILD" --parallel "$(nproc)"

for name in "${FUZZERS[@]}"; do
    if [ ! -x "$BUILD/fuzz/fuzz_$name" ]; then
        echo "The fuzzers were not built: clang's libFuzzer is missing (see CMake's output)." >&2
        exit 1
    fi
done

# The suite. Programs that tests start report into files too, where a test
# might not look; so every report goes to a file, and any file fails the run.
# The slow unwinder gives whole stacks through Qt, which the suppressions need.
# A picture too large for memory must fail to allocate as it does without the
# sanitizer (Qt then returns a null image), not end the program.
reports="$BUILD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/report"
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0:allocator_may_return_null=1:log_path=$reports/report"
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"

status=0
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -LE packaging) || status=$?
if compgen -G "$reports/report.*" > /dev/null; then
    for report in "$reports"/report.*; do
        echo "=== $report"
        cat "$report"
    done
    echo "Sanitizer reports in the test suite: see above." >&2
    status=1
fi
[ "$status" -eq 0 ] || exit "$status"

# The fuzzers, one after the other. Each works on a fresh copy of its seed
# corpus in the build folder; a crash, a sanitizer report, a difference or a
# leak is written to run-NAME/findings/ and fails the run. Their reports go to
# their logs, and ASan keeps its quick defaults: runs per second count here.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset ASAN_OPTIONS
for name in "${FUZZERS[@]}"; do
    work="$BUILD/fuzz/run-$name"
    rm -rf "$work"
    mkdir -p "$work/findings"
    cp -R "$ROOT/fuzz/corpus/$name" "$work/corpus"
    seconds="$FUZZ_SECONDS"
    [[ " ${SLOW_FUZZERS[*]} " == *" $name "* ]] && seconds=$(( (FUZZ_SECONDS + 1) / 2 ))
    echo "Fuzzing $name for $seconds s"
    if ! "$BUILD/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
            -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" \
            > "$work/log" 2>&1; then
        tail -n 60 "$work/log"
        echo "fuzz_$name found a fault; to see it again: $BUILD/fuzz/fuzz_$name $work/findings/*" >&2
        status=1
        continue
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$work/log" || true
done
exit "$status"
