#!/usr/bin/env bash
# Measures the results conversion against its floor (the same workbook written
# with bare libxlsxwriter and synced) and against Python's XlsxWriter, at
# 100,000 and 1,000,000 lines, paired in one run of results_bench: whole
# processes, in process, and with a progress meter against none; and the
# conversion on one processor, its time and peak memory. Builds a Release
# tree (build-bench/, or BUILD_DIR).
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
    --target orrindale-cli make_results_file results_bench >/dev/null

# Debian's XlsxWriter, whichever python3 comes first on the PATH.
python=$(command -v python3)
if ! "$python" -c "import xlsxwriter" 2>/dev/null; then
    python=/usr/bin/python3
fi

for lines in "${sizes[@]}"; do
    mkdir -p "$work/$lines"
    "$build/bench/results/make_results_file" "$lines" "$work/$lines/results.txt"
    pairs=10
    pythonPairs=3
    if (( lines > 200000 )); then
        pairs=3
        pythonPairs=1
    fi
    "$build/bench/results/results_bench" "$build/cli/orrindale-cli" "$work/$lines/results.txt" \
        "$pairs" "$python" "$root/bench/results/xlsxwriter_results.py" "$pythonPairs"
    echo
done
