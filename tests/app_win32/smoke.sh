#!/usr/bin/env bash
# Starts the Win32 window under Wine on a virtual X screen and drives it from
# the keyboard: types the path of a copy of examples/payees.txt into the first
# picker, Tab to "Run", Space, and expects both outputs beside the copy and the
# "Orrindale" message box; Enter closes the box and Esc ends the program.
# Leaves a screenshot of the window in $out/window-win32.png.
#
#   tests/app_win32/smoke.sh [build-windows/build/app_win32/orrindale.exe]
#
# Needs Xvfb, xdotool and ImageMagick's import; the Wine prefix is
# build-windows/wineprefix, as scripts/build-windows.sh makes it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
exe=${1:-$root/build-windows/build/app_win32/orrindale.exe}
out=$(mktemp -d)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x800x24 >/dev/null 2>&1 &
xvfb=$!
wine_pid=
cleanup() {
    [[ -n "$wine_pid" ]] && kill "$wine_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
sleep 2

cp examples/payees.txt "$out/payees.txt"
wine "$exe" >/dev/null 2>&1 &
wine_pid=$!

# Waits up to $2 seconds for a window named exactly $1.
wait_for_window() {
    local i
    for ((i = 0; i < $2; ++i)); do
        if xdotool search --name "^$1\$" >/dev/null 2>&1; then
            return 0
        fi
        sleep 1
    done
    echo "No window named \"$1\"" >&2
    return 1
}

wait_for_window "Orrindale and Display" 60
import -window root "$out/window-win32.png"
xdotool windowfocus --sync "$(xdotool search --name '^Orrindale and Display$' | head -n 1)"
xdotool type --delay 20 "$(winepath -w "$out/payees.txt")"
xdotool key Tab
xdotool key space
wait_for_window "Orrindale" 60
for made in "Potential Errors.txt" "Ready for TIN Match.txt"; do
    [[ -f "$out/$made" ]] || { echo "\"$made\" was not written" >&2; exit 1; }
done
xdotool key Return
sleep 1
xdotool key Escape
for ((i = 0; i < 20; ++i)); do
    kill -0 "$wine_pid" 2>/dev/null || break
    sleep 1
done
if kill -0 "$wine_pid" 2>/dev/null; then
    echo "Esc did not end the program" >&2
    exit 1
fi
wine_pid=
echo "Smoke test passed; screenshot in $out/window-win32.png"
