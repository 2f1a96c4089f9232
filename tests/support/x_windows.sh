# Shell helpers for the keyboard tests of the windows, sourced by
# tests/app/walk.sh and tests/app_win32/smoke.sh. The sourcing script defines
# fail MESSAGE, which reports and exits.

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
