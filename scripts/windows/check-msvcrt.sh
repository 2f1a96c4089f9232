#!/usr/bin/env bash
# Fails where Wine would hide a difference between its C runtime and Windows'
# own msvcrt.dll, which both programs link:
#   imports EXE...  no EXE may import a function listed in
#                   scripts/windows/msvcrt-denied.txt (as
#                   x86_64-w64-mingw32-objdump -p reads the imports);
#   jobs ZIP        the zip's orrindale-cli.exe, run under Wine with
#                   WINEDEBUG=err+msvcrt, reviews a semicolon list, a
#                   comma-separated list with headings and a list long enough
#                   to go out as several ready files, and converts a results
#                   file with account numbers, and Wine's C runtime reports no
#                   error on the way (such as "incorrect mode flag" for a fopen
#                   mode that msvcrt.dll refuses).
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

mkdir -p "$work/semicolon" "$work/comma" "$work/long" "$work/convert"
printf '1;12-3456789;ACME, INC.\r\n2;123 45 6789;SMITH JOHN\r\n2;12345678;DOE JANE;ACCT 9\r\n2;123456789;AGAIN\r\n' \
    >"$work/semicolon/list.txt"
printf 'Type,TIN,Name,Account\r\n1,12-3456789,"ACME, INC.",A-1\r\n2,987654321,"SMITH, JOHN",\r\n' \
    >"$work/comma/list.csv"
awk 'BEGIN { for (k = 1; k <= 150000; k++) printf "2;%09d;PAYEE %d\r\n", 100000000 + k, k }' \
    >"$work/long/list.txt"
printf '1;123456789;ACME INC;ACCT 1;0\r\n2;987654321;SMITH JOHN;ACCT 2;3\r\n3;111111111;DOE JANE;7\r\n' \
    >"$work/convert/results.txt"
run_job "$work/semicolon" review list.txt
run_job "$work/comma" review list.csv
run_job "$work/long" review list.txt
[[ -f "$work/long/Ready for TIN Match 2.txt" ]] || { echo "The long list went out as one file" >&2; exit 1; }
run_job "$work/convert" convert results.txt
[[ -f "$work/convert/Tin Match Results.xlsx" ]] || { echo "No workbook was written" >&2; exit 1; }
