#!/usr/bin/env bash
# Starts the Qt window on a virtual X screen and drives a long conversion from
# the keyboard, as a user without a mouse would:
#   - a results file of 1,000,000 lines typed into the second picker,
#     Shift+Tab to "Convert", Space: the conversion runs on;
#   - meanwhile the window can be moved, and Esc brings up the stop question
#     ("Orrindale"); Yes leaves no workbook and no temporary file;
#   - a second run, Space on "Convert", writes the workbook;
#   - Esc ends the program.
# Leaves screenshots of the window during the conversion in $2 and after the
# second run in $3 when given.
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

make_long_results "$work/results.txt"
"$exe" >/dev/null 2>&1 &
app_pid=$!
main=$(wait_for_window "Orrindale and Display" 60)

# From the first picker: Tab to "Run", "Convert", the second picker.
xdotool windowfocus --sync "$main" key Tab Tab Tab
xdotool type --delay 10 "$work/results.txt"
xdotool key shift+Tab space
sleep 2
[[ -n "$(temporaries "$work")" ]] || fail "no conversion under way"
shot "$main" "$during"
expect_window_moves "$main"

start=$(date +%s%N)
xdotool windowfocus --sync "$main" key Escape
box=$(wait_for_window "Orrindale" 10)
echo "Qt window: the stop question came $(( ($(date +%s%N) - start) / 1000000 )) ms after Esc"
stop_with_yes "$box" "$work"

convert_again "$main" "$work"
shot "$main" "$after"

expect_esc_ends_the_program "$main" 10
echo "Qt window: a long conversion moved, stopped with Esc and Yes, run again, and Esc all work"
