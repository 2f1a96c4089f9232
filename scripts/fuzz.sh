#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for SECONDS seconds, one after the other.
#   scripts/fuzz.sh [SECONDS]     (SECONDS defaults to 60)
# Each target grows a working corpus in build-fuzz/corpus/<target>, seeded from
# fuzz/corpus/ on every run, so the seeds in the repo never change. Exits non-zero
# when a target crashes or breaks one of its rules; the input that did it is left
# in build-fuzz/ as <target>-crash-<hash> (or -leak-, -timeout-, -oom-), and
#   build-fuzz/fuzz/<target> build-fuzz/<target>-crash-<hash>
# runs it again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz

if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

scripts/install-packages.sh
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORRINDALE_BUILD_FUZZERS=ON -DORRINDALE_BUILD_GUI=OFF -DORRINDALE_BUILD_TESTS=OFF \
    -DORRINDALE_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_review fuzz_results

# The targets write each input to a file; on tmpfs that costs no disk write. A
# folder of our own, so a crashed target's leftovers go with it.
scratch_base=/tmp
[[ -d /dev/shm ]] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/orrindale-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export UBSAN_OPTIONS=print_stacktrace=1
failed=()
for name in review results; do
    target=fuzz_$name
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    cp fuzz/corpus/$name/* "$corpus/"
    echo "== $target for $seconds s"
    if ! TMPDIR=$scratch "$build/fuzz/$target" "$corpus" \
        -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$build/$target-" -print_final_stats=1 2>"$build/$target.log"; then
        failed+=("$target")
        grep -E '^==fuzz==|ERROR|SUMMARY|^    #[0-9]+ 0x' "$build/$target.log" | head -40 >&2 || true
        grep -E 'Test unit written to|^artifact_prefix' "$build/$target.log" >&2 || true
    fi
    grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$build/$target.log" | tail -1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' \
        "$build/$target.log" || true
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Fuzzing found faults in: ${failed[*]} (full logs in $build/<target>.log)" >&2
    exit 1
fi
echo "Fuzzing found nothing in $seconds s per target."
