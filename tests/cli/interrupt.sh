#!/usr/bin/env bash
# Ctrl-C, a request to terminate and a hang-up during a conversion, as a shell user would
# send them: the conversion reads from a named pipe that is kept open, so it is
# caught half-way with its temporary workbook made. Nothing may be left behind
# but the results file and the earlier workbook. POSIX only.
#   interrupt.sh PROGRAM WORK_DIR
set -u
set -m  # background jobs get SIGINT as a terminal's Ctrl-C would send it
program=$1
work=$2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for signal in INT TERM HUP; do
    rm -rf "$work"
    mkdir -p "$work"
    printf 'earlier workbook' >"$work/Tin Match Results.xlsx"
    mkfifo "$work/results.fifo"
    # A few blocks of lines, then the pipe stays open without an end.
    (seq 100000000 100005000 | sed 's/.*/1;&;ALPHA SUPPLY;0/'; sleep 30) >"$work/results.fifo" &
    writer=$!
    "$program" convert "$work/results.fifo" >"$work/out.txt" 2>&1 &
    job=$!

    started=no
    for _ in $(seq 100); do
        if ls "$work" | grep -q '^Tin Match Results\.xlsx\..*\.tmp$'; then
            started=yes
            break
        fi
        sleep 0.05
    done
    [ "$started" = yes ] || fail "$signal: the conversion never made its temporary workbook"

    kill -s "$signal" "$job"
    wait "$job"
    status=$?
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null

    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] || fail "$signal: exit status $status, expected $expected"
    left=$(ls -A "$work" | grep -v -x -e results.fifo -e out.txt -e 'Tin Match Results.xlsx')
    [ -z "$left" ] || fail "$signal: left behind: $left"
    [ "$(cat "$work/Tin Match Results.xlsx")" = "earlier workbook" ] ||
        fail "$signal: the earlier workbook changed"
done

exit "$failures"
