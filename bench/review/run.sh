#!/usr/bin/env bash
# Measures the review against its floor (reading the list, writing the
# review's own outputs' bytes and syncing them) at 100,000 and 1,000,000
# records, paired in one run of review_bench: whole processes, in process,
# and with a progress meter against none; and the review on one processor,
# its time and peak memory. Then lists of 100,000 and 1,000,000 records,
# semicolon- and comma-separated and as Excel workbooks, to show that time and
# memory grow in step with the list. Builds a Release tree in build-bench/.
#   bench/review/run.sh [RECORDS...]        default: 100000 1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100000 1000000)
build="$root/build-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORRINDALE_BUILD_GUI=OFF \
    -DORRINDALE_BUILD_TESTS=OFF -DORRINDALE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target orrindale-cli make_tin_list review_bench >/dev/null

cli="$build/cli/orrindale-cli"
for size in "${sizes[@]}"; do
    mkdir -p "$work/floor-$size"
    list="$work/floor-$size/tin-list.txt"
    "$build/bench/review/make_tin_list" "$size" "$list"
    pairs=30
    if (( size > 200000 )); then
        pairs=10
    fi
    "$build/bench/review/review_bench" "$cli" "$list" "$pairs"
    echo
done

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
