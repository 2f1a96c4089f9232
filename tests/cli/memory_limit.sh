#!/bin/sh
# orrindale-cli under a small address-space limit, as a shell user would run it:
# a list read from a pipe is reviewed (a pipe gives no size to reserve by), and
# an endless line (from /dev/zero) ends in "Not enough memory" with exit status
# 1, never in an abort. POSIX only.
#   memory_limit.sh PROGRAM WORK_DIR LIST
set -u
program=$1
work=$2
list=$3

rm -rf "$work"
mkdir -p "$work"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A list from a named pipe, in 2 GB of address space.
mkfifo "$work/list.fifo"
cat "$list" >"$work/list.fifo" &
(ulimit -v 2000000 && exec "$program" review "$work/list.fifo") >"$work/pipe.out" 2>&1
status=$?
wait
[ "$status" -eq 0 ] || fail "pipe: exit status $status, expected 0: $(cat "$work/pipe.out")"
grep -q "File is ready." "$work/pipe.out" || fail "pipe: no \"File is ready.\": $(cat "$work/pipe.out")"
[ -s "$work/Ready for TIN Match.txt" ] || fail "pipe: no ready file"

# One line that never ends, from a pipe fed by /dev/zero, in 500 MB of address
# space. The run ends while reading, before any output is made.
mkfifo "$work/zero.fifo"
cat /dev/zero >"$work/zero.fifo" 2>/dev/null &
feeder=$!
(ulimit -v 500000 && exec "$program" review "$work/zero.fifo") >"$work/zero.out" 2>&1
status=$?
kill "$feeder" 2>/dev/null
wait "$feeder" 2>/dev/null
[ "$status" -eq 1 ] || fail "endless line: exit status $status, expected 1: $(cat "$work/zero.out")"
grep -qF "Not enough memory to review \"$work/zero.fifo\"." "$work/zero.out" ||
    fail "endless line: no out-of-memory message: $(cat "$work/zero.out")"

exit "$failures"
