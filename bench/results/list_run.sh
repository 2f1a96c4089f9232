#!/usr/bin/env bash
# Measures the conversion matched back to the payer's list against the plain
# conversion of the same results, for a list of 1,000,000 rows as CSV and as
# an Excel workbook: median times, their ratio (at most 1.5x is the target)
# and the joined conversion's peak memory (under 300 MB). The results are
# those of the list's own review: its ready files, each line given a result
# code as the service spreads them. Builds a Release tree (build-bench/, or
# BUILD_DIR).
#   bench/results/list_run.sh [ROWS]        default: 1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
rows=${1:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/install-packages.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORRINDALE_BUILD_GUI=OFF \
    -DORRINDALE_BUILD_TESTS=OFF -DORRINDALE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target orrindale-cli make_tin_list >/dev/null

cli="$build/cli/orrindale-cli"
peak_mib() {
    local kb
    kb=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -n 1)
    awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }'
}

summary=()
for form in csv xlsx; do
    dir="$work/$form"
    mkdir -p "$dir/results"
    "$build/bench/review/make_tin_list" "$rows" "$dir/list.$form" "--$form"
    "$cli" review "$dir/list.$form" >/dev/null
    # The ready files in their order, each line with a code: 58.4% matches
    # (0), a quarter of mismatches (3), the rest spread over the other codes.
    ready=("$dir/Ready for TIN Match.txt")
    for ((part = 2; part <= 11; ++part)); do
        [[ -f "$dir/Ready for TIN Match $part.txt" ]] && ready+=("$dir/Ready for TIN Match $part.txt")
    done
    cat "${ready[@]}" | awk 'BEGIN { srand(7) }
        { sub(/\r$/, ""); r = rand()
          c = r < .584 ? 0 : r < .834 ? 3 : r < .874 ? 1 : r < .914 ? 2 : r < .944 ? 4 : r < .964 ? 5 : r < .976 ? 6 : r < .988 ? 7 : 8
          print $0 ";" c }' >"$dir/results/results.txt"
    echo "== $rows rows as $form ($(( $(stat -c %s "$dir/list.$form") / 1024 )) KiB), $(wc -l <"$dir/results/results.txt") results lines"
    hyperfine --style basic --warmup 0 --runs 3 --export-json "$dir/times.json" \
        --command-name plain "$cli convert $dir/results/results.txt" \
        --command-name joined "$cli convert $dir/results/results.txt --list $dir/list.$form"
    times=$(python3 - "$dir/times.json" <<'PY'
import json, sys
medians = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
plain, joined = medians["plain"], medians["joined"]
print(f"median plain {plain:.2f} s, joined {joined:.2f} s; joined/plain {joined / plain:.2f}x "
      f"(target at most 1.5x)")
PY
)
    memory="peak memory: plain $(peak_mib "$cli" convert "$dir/results/results.txt") MiB, joined $(peak_mib "$cli" convert "$dir/results/results.txt" --list "$dir/list.$form") MiB (target under 300 MB)"
    summary+=("$form: $times" "$form: $memory")
    rm -rf "$dir"
done

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
