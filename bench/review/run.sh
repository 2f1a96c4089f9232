#!/usr/bin/env bash
# Measures the review of a 100,000-record list against awk copying the same
# file durably (the copy synced to the disk, as the review syncs its outputs),
# and the review's peak memory. Builds a Release tree in build-bench/.
#   bench/review/run.sh [RECORDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
records=${1:-100000}
build="$root/build-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORRINDALE_BUILD_GUI=OFF \
    -DORRINDALE_BUILD_TESTS=OFF -DORRINDALE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target orrindale-cli make_tin_list review_bench >/dev/null

list="$work/tin-list.txt"
"$build/bench/review/make_tin_list" "$records" "$list"
echo "List: $records records, $(stat -c %s "$list") bytes"

cli="$build/cli/orrindale-cli"
hyperfine --warmup 3 --runs 30 --export-json "$work/times.json" \
    --command-name review "$cli review '$list'" \
    --command-name awk "awk '{print}' '$list' > '$work/copy.txt' && sync '$work/copy.txt'"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
review, awk = results["review"]["median"], results["awk"]["median"]
print(f"median review {review * 1000:.1f} ms, durable awk copy {awk * 1000:.1f} ms, "
      f"ratio {review / awk:.2f}x")
PY

peak_kb=$(/usr/bin/time -f "%M" "$cli" review "$list" 2>&1 >/dev/null | tail -n 1)
echo "peak memory of the review: $((peak_kb / 1024)) MiB for a $(( $(stat -c %s "$list") / 1024 / 1024 )) MiB list"

ORRINDALE_BENCH_TIN_LIST="$list" "$build/bench/review/review_bench"
