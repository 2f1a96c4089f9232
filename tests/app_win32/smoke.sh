#!/usr/bin/env bash
# Starts the Win32 window under Wine on a virtual X screen and drives it from
# the keyboard, as a user without a mouse would:
#   - Run with an empty picker gives the "Select a file first" box;
#   - the system menu (Alt+Space) holds "About Orrindale", which opens the box;
#   - a path typed into the first picker, Tab to "Run", Space: both outputs
#     appear beside the list and the "File is ready." box shows;
#   - Esc ends the program.
# A message box's text is read by message_box_text.exe, built beside the tests.
# Leaves a screenshot of the window in $2 when given.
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
export WINEDEBUG=-all

# Xvfb picks a free display number itself and writes it on the given fd.
exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1024x800x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&"$display_fd"
read -r -t 30 number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
wine_pid=
cleanup() {
    [[ -n "$wine_pid" ]] && kill "$wine_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "Win32 window: $*" >&2
    exit 1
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

# Fails unless the message box with window id $1 says $2; then Enter closes it.
expect_message_box() {
    local box=$1 expected=$2 text
    text=$(wine "$reader" Orrindale 10 2>/dev/null | tr -d '\r') || text=
    [[ "$text" == "$expected" ]] || fail "expected a box saying \"$expected\"; it said \"$text\""
    xdotool windowfocus --sync "$box" key Return
}

cp examples/payees.txt "$work/payees.txt"
wine "$exe" >/dev/null 2>&1 &
wine_pid=$!

main=$(wait_for_window "Orrindale and Display" 60)
if [[ -n "$screenshot" ]]; then
    sleep 1
    import -window root -crop "$(xdotool getwindowgeometry --shell "$main" |
        awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} /^X/{x=$2} /^Y/{y=$2} END{print w "x" h "+" x "+" y}')" \
        "$screenshot"
fi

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

xdotool windowfocus --sync "$main" key Escape
for ((i = 0; i < 80; ++i)); do
    kill -0 "$wine_pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$wine_pid" 2>/dev/null && fail "Esc did not end the program"
wine_pid=
echo "Win32 window: empty picker, About, review and Esc all work"
