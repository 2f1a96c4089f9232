#!/usr/bin/env bash
# Starts the Qt window on a virtual X screen and drives it from the keyboard,
# as a user without a mouse would, through the promises its texts make:
#   - a results file of 1,000,000 lines typed into the second picker, in a
#     folder that holds an earlier workbook; Shift+Tab to "Convert", Space:
#     the conversion runs on, and the window can be moved meanwhile;
#   - Esc brings up the stop question ("Orrindale"), held open until the job
#     has written everything and waits at its commit; Yes leaves the folder
#     byte for byte as it was;
#   - Space on "Convert" again, Esc, No: the new workbook goes in;
#   - once more, and the close button: the question, Yes, and the program
#     ends with the folder as it was;
#   - started again: a TIN list converted by mistake, and an empty list
#     reviewed, each in a folder with earlier outputs: a warning each, and
#     the folders as they were;
#   - Esc ends the program.
# Leaves screenshots of the window during the conversion in $2 and at the
# end in $3 when given.
#
#   tests/app/walk.sh BUILD_FOLDER [DURING.png [AFTER.png]]
#
# Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=$1/app/orrindale
during=${2:-}
after=${3:-}
work=$(mktemp -d)
window_kind="Qt window"

source tests/support/x_windows.sh
start_xvfb
export QT_QPA_PLATFORM=xcb
app_pid=
trap clean_up EXIT

shot() {
    [[ -z "$2" ]] && return 0
    import -window "$1" "$2"
}

mkdir "$work/big"
make_long_results "$work/big/results.txt"
printf 'an earlier workbook' >"$work/big/Tin Match Results.xlsx"
make_wrong_files "$work/wrong"

start_window() {
    "$exe" >/dev/null 2>&1 &
    app_pid=$!
    main=$(wait_for_window "Orrindale and Display" 60)
}

start_window
# From the first picker: Tab to "Run", "Convert", the second picker.
xdotool windowfocus --sync "$main" key Tab Tab Tab
xdotool type --delay 10 "$work/big/results.txt"
xdotool key shift+Tab space
sleep 2
[[ -n "$(temporaries "$work/big")" ]] || fail "no conversion under way"
shot "$main" "$during"
expect_window_moves "$main"

start=$(date +%s%N)
stop_held_past_the_end "$main" "$work/big"
echo "Qt window: a stop answered Yes after the job waited at its commit changed nothing ($(( ($(date +%s%N) - start) / 1000000 )) ms)"
no_lets_the_conversion_finish "$main" "$work/big"
close_during_a_job "$main" "$work/big"

start_window
xdotool windowfocus --sync "$main" key Tab Tab Tab
xdotool type --delay 10 "$work/wrong/results/payees.txt"
before=$(folder_state "$work/wrong/results")
xdotool key shift+Tab space
box=$(wait_for_window "Orrindale" 60)
xdotool windowfocus --sync "$box" key Return
wait_for_no_window "Orrindale" 10
expect_folder_unchanged "$work/wrong/results" "$before" "A TIN list converted by mistake"

before=$(folder_state "$work/wrong/list")
xdotool windowfocus --sync "$main" key shift+Tab shift+Tab
xdotool type --delay 10 "$work/wrong/list/empty.txt"
xdotool key Tab space
box=$(wait_for_window "Orrindale" 60)
xdotool windowfocus --sync "$box" key Return
wait_for_no_window "Orrindale" 10
expect_folder_unchanged "$work/wrong/list" "$before" "An empty list reviewed"
shot "$main" "$after"

expect_esc_ends_the_program "$main" 10
echo "Qt window: a long conversion moved, stopped after its natural end, let go on, closed, wrong files refused, and Esc all work"
