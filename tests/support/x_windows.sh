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

# Starts Xvfb on a display number that it picks itself, with a screen of $1
# (1024x800 when not given), exports DISPLAY and sets xvfb to its process id.
start_xvfb() {
    exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 "${1:-1024x800}x24" -nolisten tcp 2>/dev/null & echo "pid $!")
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

# The temporary files in folder $1, one a line: Orrindale's own ("….tmp") and,
# on Windows, the spreadsheet library's scratch files ("tmp.…").
temporaries() {
    ls -A "$1" | grep -E '\.tmp$|^tmp\.' || true
}

# Every file in folder $1 with its checksum: what "byte for byte as before"
# is compared by.
folder_state() {
    (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

# The same without the temporary files, which come and go while a job runs.
settled_state() {
    folder_state "$1" | grep -vE '\.tmp$|\./tmp\.' || true
}

# Waits up to $2 seconds until the job writing into folder $1 has written
# everything and waits at its commit: its temporary files are there and have
# not changed for $3 seconds (longer than the job's last check of them takes).
# Fails at once if meanwhile the folder's other files differ from $4 (its
# settled_state).
wait_until_written() {
    local i steady=0 last= now
    for ((i = 0; i < $2 * 2; ++i)); do
        [[ "$(settled_state "$1")" == "$4" ]] ||
            fail "the job changed its folder while the stop question was open"
        now=$(find "$1" -maxdepth 1 \( -name '*.tmp' -o -name 'tmp.*' \) -printf '%f %s\n' | sort)
        if [[ -n "$now" && "$now" == "$last" ]]; then
            steady=$((steady + 1))
            ((steady >= $3 * 2)) && return 0
        else
            steady=0
        fi
        last=$now
        sleep 0.5
    done
    fail "the job in $1 never finished writing"
}

# Waits up to $2 seconds for folder $1 to hold no temporary file.
wait_for_no_temporaries() {
    local i
    for ((i = 0; i < $2 * 2; ++i)); do
        [[ -z "$(temporaries "$1")" ]] && return 0
        sleep 0.5
    done
    fail "temporary files stayed in $1: $(temporaries "$1" | tr '\n' ' ')"
}

# Fails unless folder $1 is byte for byte as the folder_state $2 says; $3
# says after what.
expect_folder_unchanged() {
    [[ "$(folder_state "$1")" == "$2" ]] ||
        fail "$3 changed the folder: $(ls -A "$1" | tr '\n' ' ')"
}

# Presses the window manager's close button of window $1 (there is none on
# this screen: the request it would send).
press_close_button() {
    python3 tests/support/close_window.py "$1"
}

# The stop question held open past the job's natural end, then Yes. Window $1
# is the main window, $2 the job's folder; $3, when given, a command run on
# the box's window id once it shows (to read its text). Fails unless the
# folder is byte for byte as it was, temporary files aside, while the box is
# open and after.
stop_held_past_the_end() {
    local main=$1 folder=$2 before box
    before=$(settled_state "$folder")
    xdotool windowfocus --sync "$main" key Escape
    box=$(wait_for_window "Orrindale" 10)
    "${3:-true}" "$box"
    wait_until_written "$folder" 600 6 "$before"
    xdotool windowfocus --sync "$box" key y
    wait_for_no_window "Orrindale" 10
    wait_for_no_temporaries "$folder" 60
    [[ "$(folder_state "$folder")" == "$before" ]] ||
        fail "Yes changed the folder: $(ls -A "$folder" | tr '\n' ' ')"
}

# Esc during the job, answered No: the job goes on and puts its workbook in
# place of the earlier one. Window $1, folder $2.
no_lets_the_conversion_finish() {
    local main=$1 folder=$2 earlier box i
    earlier=$(sha256sum <"$folder/Tin Match Results.xlsx")
    xdotool windowfocus --sync "$main" key space
    sleep 3
    xdotool windowfocus --sync "$main" key Escape
    box=$(wait_for_window "Orrindale" 10)
    xdotool windowfocus --sync "$box" key n
    wait_for_no_window "Orrindale" 10
    for ((i = 0; i < 1200; ++i)); do
        [[ "$(sha256sum <"$folder/Tin Match Results.xlsx")" != "$earlier" &&
            -z "$(temporaries "$folder")" ]] && break
        sleep 0.5
    done
    [[ "$(sha256sum <"$folder/Tin Match Results.xlsx")" != "$earlier" ]] ||
        fail "after No the conversion put no new workbook in place"
    sleep 1
}

# The close button during a job: the stop question, Yes; the program ends
# and the folder $2 is byte for byte as it was. Window $1.
close_during_a_job() {
    local main=$1 folder=$2 before box i
    before=$(folder_state "$folder")
    xdotool windowfocus --sync "$main" key space
    sleep 2
    [[ -n "$(temporaries "$folder")" ]] || fail "no conversion under way to close"
    press_close_button "$main"
    box=$(wait_for_window "Orrindale" 10)
    xdotool windowfocus --sync "$box" key y
    for ((i = 0; i < 240; ++i)); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$app_pid" 2>/dev/null && fail "Yes after the close button did not end the program"
    app_pid=
    wait_for_no_temporaries "$folder" 60
    expect_folder_unchanged "$folder" "$before" "Closing during a job"
}

# Folders for the wrong-file walk under $1: "results" with an earlier workbook
# and a TIN list to convert by mistake, "list" with earlier outputs and an
# empty list to review.
make_wrong_files() {
    mkdir -p "$1/results" "$1/list"
    printf 'an earlier workbook' >"$1/results/Tin Match Results.xlsx"
    printf '1;123456789;JOHN SMITH;\r\n2;987654321;MARY JONES;\r\n' >"$1/results/payees.txt"
    printf 'an earlier ready file' >"$1/list/Ready for TIN Match.txt"
    printf 'an earlier report' >"$1/list/Potential Errors.txt"
    : >"$1/list/empty.txt"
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
