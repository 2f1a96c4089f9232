# Shell helpers for the keyboard tests of the windows, sourced by
# tests/app/walk.sh and tests/app_win32/smoke.sh. The sourcing script sets
# window_kind (how its failures begin), work (its scratch folder) and, once it
# has started the program, app_pid.

# Reports MESSAGE as a failure of the window under test and exits.
fail() {
    echo "$window_kind: $*" >&2
    exit 1
}

# Ends the program and Xvfb and removes the scratch folder; for the EXIT trap.
clean_up() {
    [[ -n "${app_pid:-}" ]] && kill "$app_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}

# Starts Xvfb on a display number that it picks itself, exports DISPLAY and
# sets xvfb to its process id.
start_xvfb() {
    exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1024x800x24 -nolisten tcp 2>/dev/null & echo "pid $!")
    read -r _ xvfb <&"$display_fd"
    local number
    read -r -t 30 number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$number
}

# Waits up to $2 seconds for a window named exactly $1, and gives its id.
wait_for_window() {
    local i id
    for ((i = 0; i < $2 * 4; ++i)); do
        if id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.25
    done
    fail "no window named \"$1\" after $2 s"
}

# Waits up to $2 seconds for the window named $1 to go.
wait_for_no_window() {
    local i
    for ((i = 0; i < $2 * 4; ++i)); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.25
    done
    fail "the window named \"$1\" is still there after $2 s"
}

# Writes a results file of 1,000,000 lines to $1, codes 0 to 8 in turn.
make_long_results() {
    awk 'BEGIN { for (k = 0; k < 1000000; ++k) printf "1;%09d;NAME NUMBER %d;%d\r\n", 100000000 + k, k, k % 9 }' >"$1"
}

# Fails unless window $1 moves when told to.
expect_window_moves() {
    local before after
    before=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Position: //p')
    xdotool windowmove --sync "$1" 60 50
    after=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Position: //p')
    [[ "$before" != "$after" ]] || fail "the window did not move during the job"
}

# The temporary files in folder $1, one a line.
temporaries() {
    ls -A "$1" | grep '\.tmp$' || true
}

# Answers Yes in the stop question, window $1, and waits up to a minute for
# the temporary files in folder $2 to go; then fails unless the results file
# is all that is left: a stopped conversion changes nothing.
stop_with_yes() {
    local i
    xdotool windowfocus --sync "$1" key y
    wait_for_no_window "Orrindale" 10
    for ((i = 0; i < 120; ++i)); do
        [[ -z "$(temporaries "$2")" ]] && break
        sleep 0.5
    done
    [[ "$(ls -A "$2")" == "results.txt" ]] ||
        fail "a stopped conversion left $(ls -A "$2" | tr '\n' ' ')"
}

# Presses Space in window $1, on "Convert", and waits up to ten minutes for
# the workbook in folder $2; then a second for the window to settle.
convert_again() {
    local i
    local i
    xdotool windowfocus --sync "$1" key space
    for ((i = 0; i < 1200; ++i)); do
        [[ -f "$2/Tin Match Results.xlsx" ]] && break
        sleep 0.5
    done
    [[ -f "$2/Tin Match Results.xlsx" ]] || fail "the second conversion wrote no workbook"
    sleep 1
}

# Presses Esc in window $1 and fails unless the program ends within $2 seconds.
expect_esc_ends_the_program() {
    local i
    xdotool windowfocus --sync "$1" key Escape
    for ((i = 0; i < $2 * 4; ++i)); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$app_pid" 2>/dev/null && fail "Esc did not end the program"
    app_pid=
}
