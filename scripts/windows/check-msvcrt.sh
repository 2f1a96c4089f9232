#!/usr/bin/env bash
# Fails where Wine would hide a difference between its C runtime and Windows'
# own msvcrt.dll, which both programs link:
#   imports EXE...  no EXE may import a function listed in
#                   scripts/windows/msvcrt-denied.txt (as
#                   x86_64-w64-mingw32-objdump -p reads the imports);
#   jobs ZIP        the zip's orrindale-cli.exe, run under Wine with
#                   WINEDEBUG=err+msvcrt, reviews the examples the zip carries
#                   (a semicolon list, a vendor export as CSV and as a
#                   workbook) and a list long enough to go out as several
#                   ready files, and converts the example results file, and
#                   Wine's C runtime reports no error on the way (such as
#                   "incorrect mode flag" for a fopen mode that msvcrt.dll
#                   refuses). Each example must also give what
#                   examples/README.md and the release checklist in
#                   docs/windows.md say of it: its step-6 count, the CSV's and
#                   the workbook's header lines and one ready file for both,
#                   and every result code in the workbook's Summary.
# tmpfile() is on the denied list, so no job can call it.
#
#   scripts/windows/check-msvcrt.sh imports build/cli/orrindale-cli.exe ...
#   scripts/windows/check-msvcrt.sh jobs dist/Orrindale-1.0.0-win64.zip
#
# The jobs need Wine with a prefix in WINEPREFIX (scripts/build-windows.sh sets
# it up and runs both checks).
set -euo pipefail
cd "$(dirname "$0")/../.."
check=$1
shift
denied_list=scripts/windows/msvcrt-denied.txt

# The functions each .exe imports from msvcrt.dll, one a line.
msvcrt_imports() {
    x86_64-w64-mingw32-objdump -p "$1" | awk '
        /^[[:space:]]*DLL Name:/ { inside = tolower($3) == "msvcrt.dll"; next }
        inside && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ && NF == 3 { print $3 }'
}

if [[ $check == imports ]]; then
    denied=$(sed -e 's/#.*//' "$denied_list" | awk 'NF { print $1 }' | sort -u)
    failed=0
    for exe in "$@"; do
        imports=$(msvcrt_imports "$exe" | sort -u)
        [[ -n "$imports" ]] || { echo "$exe: found no msvcrt.dll imports to check" >&2; exit 1; }
        while read -r name; do
            reason=$(grep -m 1 "^$name[[:space:]]" "$denied_list" | sed "s/^$name[[:space:]]*//")
            echo "$(basename "$exe") imports $name from msvcrt.dll, which is denied: $reason" >&2
            failed=1
        done < <(comm -12 <(echo "$denied") <(echo "$imports"))
    done
    [[ $failed -eq 0 ]] || exit 1
    echo "No msvcrt.dll import of $* is on $denied_list"
    exit 0
fi
[[ $check == jobs ]] || { echo "Unknown check: $check (imports or jobs)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$1" -d "$work/zip"
cli=$work/zip/Orrindale/orrindale-cli.exe
# Runs orrindale-cli in folder $1 with the rest as its arguments, under Wine
# with the C runtime's errors on; fails when it fails or on any such error.
run_job() {
    local folder=$1
    shift
    local log=$work/$(basename "$folder").log
    if ! (cd "$folder" && WINEDEBUG=err+msvcrt wine "$cli" "$@") >"$log" 2>&1; then
        tail -n 20 "$log" >&2
        echo "orrindale-cli.exe $* failed in $folder under Wine" >&2
        return 1
    fi
    local errors
    errors=$(grep 'err:msvcrt' "$log" | sort | uniq -c || true)
    if [[ -n "$errors" ]]; then
        echo "orrindale-cli.exe $*: Wine's C runtime reports what Windows' msvcrt.dll would refuse:" >&2
        echo "$errors" >&2
        return 1
    fi
    echo "orrindale-cli.exe $*: no msvcrt error"
}

# Fails unless the job's output in folder $1 holds the line $2.
expect_output() {
    local log=$work/$(basename "$1").log
    grep -qxF -- "$2" <(tr -d '\r' <"$log") ||
        { echo "orrindale-cli.exe in $1 did not print: $2" >&2; return 1; }
}

# Fails unless the report in folder $1 holds the line $2.
expect_report_line() {
    grep -qxF -- "$2" <(tr -d '\r' <"$1/Potential Errors.txt") ||
        { echo "The report in $1 lacks the line: $2" >&2; return 1; }
}

# Each example in a folder of its own, as the outputs have fixed names:
# vendors.csv in $work/vendors-csv, and so on.
for example in payees.txt vendors.csv vendors.xlsx results.txt; do
    mkdir "$work/${example/./-}"
    cp "$work/zip/Orrindale/examples/$example" "$work/${example/./-}/"
done
mkdir "$work/long"
awk 'BEGIN { for (k = 1; k <= 150000; k++) printf "2;%09d;PAYEE %d\r\n", 100000000 + k, k }' \
    >"$work/long/list.txt"

run_job "$work/payees-txt" review payees.txt
expect_output "$work/payees-txt" \
    "3 records may come back with an error code: see step 6 of Potential Errors.txt."
expect_output "$work/payees-txt" "File is ready."

columns='Columns used: TIN from "Tax ID", name from "Vendor Name", account number from'
columns+=' "Vendor ID", no type column: each type was taken from how its TIN is written.'
for example in vendors.csv vendors.xlsx; do
    run_job "$work/${example/./-}" review "$example"
    expect_output "$work/${example/./-}" \
        "4 records may come back with an error code: see step 6 of Potential Errors.txt."
    expect_report_line "$work/${example/./-}" "$columns"
done
expect_report_line "$work/vendors-csv" "Read as comma-separated values."
expect_report_line "$work/vendors-xlsx" 'Read from the Excel workbook, sheet "Vendors".'
cmp -s "$work/vendors-csv/Ready for TIN Match.txt" "$work/vendors-xlsx/Ready for TIN Match.txt" ||
    { echo "vendors.csv and vendors.xlsx gave different ready files" >&2; exit 1; }

run_job "$work/long" review list.txt
[[ -f "$work/long/Ready for TIN Match 2.txt" ]] || { echo "The long list went out as one file" >&2; exit 1; }

run_job "$work/results-txt" convert results.txt
# The Summary's rows 6 to 14 count the codes 0 to 8, and row 16 all the lines.
/usr/bin/python3 - "$work/results-txt/Tin Match Results.xlsx" <<'PY'
import sys
import openpyxl

summary = openpyxl.load_workbook(sys.argv[1])["Summary"]
counts = [summary.cell(row=code + 6, column=2).value for code in range(9)]
total = summary.cell(row=16, column=2).value
matched = counts[0] + sum(counts[6:9])
if min(counts) < 1 or total != 16 or matched != 9:
    sys.exit("The example results file gave %s records of codes 0 to 8, %s in all and %s "
             "matched; expected every code, 16 in all and 9 matched" % (counts, total, matched))
PY
echo "The zip's examples give what the release checklist says of them"
