#!/usr/bin/env bash
# Measures the results conversion against the floor (the same workbook written
# with bare libxlsxwriter) and against Python's XlsxWriter, side by side, at
# 100,000 and 1,000,000 lines, and the conversion's peak memory at both sizes.
# Builds a Release tree (build-bench/, or BUILD_DIR).
#   bench/results/run.sh [LINES...]        default: 100000 1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100000 1000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORRINDALE_BUILD_GUI=OFF \
    -DORRINDALE_BUILD_TESTS=OFF -DORRINDALE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target orrindale-cli make_results_file results_floor >/dev/null

# Debian's XlsxWriter, whichever python3 comes first on the PATH.
python=python3
if ! "$python" -c "import xlsxwriter" 2>/dev/null; then
    python=/usr/bin/python3
fi

cli="$build/cli/orrindale-cli"
floor="$build/bench/results/results_floor"
script="$root/bench/results/xlsxwriter_results.py"
peak_mib() {
    local kb
    kb=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1)
    awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }'
}

summary=()
for lines in "${sizes[@]}"; do
    dir="$work/$lines"
    mkdir -p "$dir"
    "$build/bench/results/make_results_file" "$lines" "$dir/results.txt"
    echo "== $lines lines ($(( $(stat -c %s "$dir/results.txt") / 1024 )) KiB)"
    runs=10
    warmup=1
    if (( lines > 200000 )); then
        runs=3
        warmup=0
    fi
    hyperfine --style basic --warmup "$warmup" --runs "$runs" --export-json "$dir/times.json" \
        --command-name conversion "$cli convert $dir/results.txt" \
        --command-name floor "$floor $dir/results.txt $dir/floor.xlsx" \
        --command-name xlsxwriter "$python $script $dir/results.txt $dir/python.xlsx"
    times=$("$python" - "$dir/times.json" <<'PY'
import json, sys
medians = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
ours, floor, python = medians["conversion"], medians["floor"], medians["xlsxwriter"]
print(f"median conversion {ours:.3f} s, floor {floor:.3f} s, XlsxWriter {python:.3f} s; "
      f"conversion/floor {ours / floor:.2f}x (at most 1.20x), "
      f"XlsxWriter/conversion {python / ours:.1f}x (at least 4x)")
PY
)
    memory="peak memory: conversion $(peak_mib "$cli" convert "$dir/results.txt") MiB, floor $(peak_mib "$floor" "$dir/results.txt" "$dir/floor.xlsx") MiB"
    summary+=("$lines lines: $times" "$lines lines: $memory")
    rm -f "$dir"/*.xlsx
done

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
