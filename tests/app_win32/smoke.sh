#!/usr/bin/env bash
# Starts the Win32 window under Wine on a virtual X screen and drives it from
# the keyboard, as a user without a mouse would:
#   - Run with an empty picker gives the "Select a file first" box;
#   - the system menu (Alt+Space) holds "About Orrindale", which opens the box;
#   - a path typed into the first picker, Tab to "Run", Space: both outputs
#     appear beside the list and the "File is ready." box shows;
#   - a conversion of 1,000,000 lines in a folder with an earlier workbook:
#     while it runs the window can be moved, and Esc asks "Stop the
#     conversion? Nothing will be changed."; held open until the job has
#     written everything and waits at its commit, Yes leaves the folder byte
#     for byte as it was and the status line says "Stopped. Nothing was
#     changed.";
#   - a second run, Esc, No: the new workbook goes in, and the status line
#     under step 5 counts its records;
#   - a third run, and the close button: the question, Yes, and the program
#     ends with the folder as it was;
#   - started again: a TIN list converted by mistake and an empty list
#     reviewed, each in a folder with earlier outputs: the warning of each,
#     and the folders as they were;
#   - Esc ends the program.
# A message box's text is read by message_box_text.exe, built beside the tests.
# Leaves a screenshot of the window during the long conversion in $2 when given.
#
#   tests/app_win32/smoke.sh BUILD_FOLDER [SCREENSHOT.png]
#
# BUILD_FOLDER is the Windows build (build-windows/build). Needs Xvfb and
# xdotool (and ImageMagick's import for the screenshot), and a Wine prefix in
# WINEPREFIX (scripts/build-windows.sh sets it up and runs this).
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=$1/app_win32/orrindale.exe
reader=$1/tests/app_win32/message_box_text.exe
screenshot=${2:-}
work=$(mktemp -d)
window_kind="Win32 window"
export WINEDEBUG=-all

# A virtual screen of its own, and the helpers that find windows on it.
source tests/support/x_windows.sh
start_xvfb
app_pid=
trap clean_up EXIT

# Fails unless the message box with window id $1 says $2; then Enter closes it.
expect_message_box() {
    local box=$1 expected=$2 text
    text=$(wine "$reader" Orrindale 10 2>/dev/null | tr -d '\r') || text=
    [[ "$text" == "$expected" ]] || fail "expected a box saying \"$expected\"; it said \"$text\""
    xdotool windowfocus --sync "$box" key Return
}

cp examples/payees.txt "$work/payees.txt"
wine "$exe" >/dev/null 2>&1 &
app_pid=$!

main=$(wait_for_window "Orrindale and Display" 60)

# Run with nothing chosen.
xdotool windowfocus --sync "$main" key Tab space
box=$(wait_for_window "Orrindale" 30)
expect_message_box "$box" "Select a file first"
wait_for_no_window "Orrindale" 10

# The About item, last on the system menu: Up from the first item wraps to it.
# (Its "A" would be ambiguous under Wine, which adds "About Wine" above it.)
xdotool windowfocus --sync "$main" key alt+space
sleep 1
xdotool key Up Return
about=$(wait_for_window "About Orrindale" 30)
xdotool windowfocus --sync "$about" key Return
wait_for_no_window "About Orrindale" 10

# A real review: Shift+Tab goes back from "Run" to the input picker.
xdotool windowfocus --sync "$main" key shift+Tab
xdotool type --delay 20 "$(winepath -w "$work/payees.txt")"
xdotool key Tab space
box=$(wait_for_window "Orrindale" 60)
for made in "Potential Errors.txt" "Ready for TIN Match.txt"; do
    [[ -f "$work/$made" ]] || fail "\"$made\" was not written"
done
# The example list holds three records that step 6 flags.
expect_message_box "$box" "File is ready.

3 records may come back with an error code: see step 6 of Potential Errors.txt."
wait_for_no_window "Orrindale" 10

# A long conversion, from "Run": Tab, Tab to the results picker, its path,
# Shift+Tab to "Convert", Space.
mkdir "$work/big"
make_long_results "$work/big/results.txt"
printf 'an earlier workbook' >"$work/big/Tin Match Results.xlsx"
xdotool windowfocus --sync "$main" key Tab Tab
xdotool type --delay 20 "$(winepath -w "$work/big/results.txt")"
xdotool key shift+Tab space
sleep 2
[[ -n "$(temporaries "$work/big")" ]] || fail "no conversion under way"
if [[ -n "$screenshot" ]]; then
    import -window root -crop "$(xdotool getwindowgeometry --shell "$main" |
        awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} /^X/{x=$2} /^Y/{y=$2} END{print w "x" h "+" x "+" y}')" \
        "$screenshot"
fi
# The window moves while the job runs.
expect_window_moves "$main"

# Fails unless the box showing is the stop question of a conversion.
expect_stop_question() {
    local text
    text=$(wine "$reader" Orrindale 10 2>/dev/null | tr -d '\r') || text=
    [[ "$text" == "Stop the conversion? Nothing will be changed." ]] || fail "Esc asked \"$text\""
}

# Fails unless the status line under step 5 says $1.
expect_status_line() {
    local status
    status=$(wine "$reader" "Orrindale and Display" 10 24 2>/dev/null | tr -d '\r') || status=
    [[ "$status" == "$1" ]] || fail "the status line says \"$status\", not \"$1\""
}

stop_held_past_the_end "$main" "$work/big" expect_stop_question
expect_status_line "Stopped. Nothing was changed."

# Again, Esc and No: the status line under step 5 after the whole job.
no_lets_the_conversion_finish "$main" "$work/big"
expect_status_line "Tin Match Results.xlsx: 1,000,000 records, 444,445 matched (44.4%). <a>Open</a>"

close_during_a_job "$main" "$work/big"

# Started again: files chosen by mistake change nothing, and the warnings say why.
make_wrong_files "$work/wrong"
wine "$exe" >/dev/null 2>&1 &
app_pid=$!
main=$(wait_for_window "Orrindale and Display" 60)
xdotool windowfocus --sync "$main" key Tab Tab Tab
mistake=$(winepath -w "$work/wrong/results/payees.txt")
xdotool type --delay 20 "$mistake"
before=$(folder_state "$work/wrong/results")
xdotool key shift+Tab space
box=$(wait_for_window "Orrindale" 60)
expect_message_box "$box" "No line of \"$mistake\" carries a result code from 0 to 8. Is it the results file that the service sent back? Nothing was written."
wait_for_no_window "Orrindale" 10
expect_folder_unchanged "$work/wrong/results" "$before" "A TIN list converted by mistake"

empty=$(winepath -w "$work/wrong/list/empty.txt")
before=$(folder_state "$work/wrong/list")
xdotool windowfocus --sync "$main" key shift+Tab shift+Tab
xdotool type --delay 20 "$empty"
xdotool key Tab space
box=$(wait_for_window "Orrindale" 60)
expect_message_box "$box" "Nothing was written: no record of \"$empty\" is left to upload.
The list holds no record.
The earlier files in the folder are unchanged."
wait_for_no_window "Orrindale" 10
expect_folder_unchanged "$work/wrong/list" "$before" "An empty list reviewed"

expect_esc_ends_the_program "$main" 20
echo "Win32 window: empty picker, About, review, a long conversion stopped after its natural end, let go on and closed, wrong files refused, and Esc all work"
