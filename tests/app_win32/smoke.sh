#!/usr/bin/env bash
# Starts the Win32 window under Wine on a virtual X screen and drives it from
# the keyboard, as a user without a mouse would:
#   - Run with an empty picker gives the "Select a file first" box;
#   - the system menu (Alt+Space) holds "About Orrindale", which opens the box;
#   - a path typed into the first picker, Tab to "Run", Space: both outputs
#     appear beside the list and the "File is ready." box shows;
#   - a conversion of 1,000,000 lines: while it runs the window can be moved,
#     and Esc asks "Stop the conversion? Nothing will be changed."; Yes leaves
#     no workbook and no temporary file; a second run ends with the status
#     line under step 5;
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
xdotool windowfocus --sync "$main" key Escape
box=$(wait_for_window "Orrindale" 30)
text=$(wine "$reader" Orrindale 10 2>/dev/null | tr -d '\r') || text=
[[ "$text" == "Stop the conversion? Nothing will be changed." ]] ||
    fail "Esc asked \"$text\""
stop_with_yes "$box" "$work/big"

# Again, to its end: the status line under step 5.
convert_again "$main" "$work/big"
status=$(wine "$reader" "Orrindale and Display" 10 24 2>/dev/null | tr -d '\r') || status=
[[ "$status" == "Tin Match Results.xlsx: 1,000,000 records, 444,445 matched (44.4%). <a>Open</a>" ]] ||
    fail "the status line says \"$status\""

expect_esc_ends_the_program "$main" 20
echo "Win32 window: empty picker, About, review, a stopped and a whole long conversion, and Esc all work"
