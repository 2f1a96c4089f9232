#!/usr/bin/env bash
# Reads workbooks back for the Windows test programs, which run under Wine and
# can't start the host's Python: each NAME.request in FOLDER asks for NAME.xlsx
# to go through tests/results/read_workbook.py, whose output is left as NAME.out
# (by a rename, so the test never reads half of it). Runs until it is stopped.
#   scripts/windows/workbook-reader-spool.sh FOLDER
set -u
folder=$1
reader=$(cd "$(dirname "$0")/../../tests/results" && pwd)/read_workbook.py
# Debian's Python first, where python3-openpyxl puts openpyxl, as the Linux build does.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import openpyxl" 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [[ -z "$python" ]]; then
    echo "No Python 3 with openpyxl to read the workbooks back: install python3-openpyxl" >&2
    exit 1
fi
while true; do
    for request in "$folder"/*.request; do
        [[ -e "$request" ]] || continue
        name=${request%.request}
        "$python" "$reader" "$name.xlsx" >"$name.out.part" 2>&1
        rm -f "$request"
        mv "$name.out.part" "$name.out"
    done
    sleep 0.1
done
