#!/usr/bin/env bash
# Measures the review of a 100,000-record list against awk copying the same
# file durably (the copy synced to the disk, as the review syncs its outputs),
# and the review's peak memory; then lists of 100,000 and 1,000,000 records,
# semicolon- and comma-separated and as Excel workbooks, to show that time and
# memory grow in step with the list. Builds a Release tree in build-bench/.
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

# Lists of any length: each size in a folder of its own, as the outputs have
# fixed names. Wall time is the median of five runs; peak memory is the
# maximum resident set that /usr/bin/time -v reports.
echo
echo "Lists of any length (median of 5 runs, peak resident memory):"
for format in semicolon csv xlsx; do
    for size in 100000 1000000; do
        folder="$work/$format-$size"
        mkdir -p "$folder"
        input="$folder/list.txt"
        if [[ $format == csv ]]; then
            "$build/bench/review/make_tin_list" "$size" "$input" --csv
        elif [[ $format == xlsx ]]; then
            input="$folder/list.xlsx"
            "$build/bench/review/make_tin_list" "$size" "$input" --xlsx
        else
            "$build/bench/review/make_tin_list" "$size" "$input"
        fi
        hyperfine --warmup 1 --runs 5 --export-json "$folder/times.json" \
            "$cli review '$input'" >/dev/null
        /usr/bin/time -v "$cli" review "$input" >"$folder/out.txt" 2>"$folder/time.txt"
        python3 - "$folder" "$format" "$size" "$input" <<'PY'
import json, os, re, sys
folder, format, size, path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
median = json.load(open(os.path.join(folder, "times.json")))["results"][0]["median"]
peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                     open(os.path.join(folder, "time.txt")).read()).group(1))
parts = sum(1 for name in os.listdir(folder) if name.startswith("Ready for TIN Match"))
mib = os.path.getsize(path) / 2**20
print(f"  {format:9} {size:>9,} records ({mib:5.1f} MiB): {median * 1000:8.1f} ms, "
      f"{median / size * 1e6:5.2f} us a record, peak {peak / 1024:6.1f} MiB "
      f"({peak * 1024 / size:5.0f} bytes a record), {parts} ready file(s)")
PY
    done
done
