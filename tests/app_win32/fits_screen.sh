#!/usr/bin/env bash
# Starts the Win32 window under Wine on small virtual screens at large scales
# (Windows' "LogPixels", the dots per inch that its scale sets) and fails
# unless the whole window, frame and caption with it, fits each screen: the
# dialog's font must shrink where the layout would not fit.
#
#   tests/app_win32/fits_screen.sh BUILD_FOLDER
#
# BUILD_FOLDER is the Windows build (build-windows/build). Needs Xvfb and
# xdotool, and a Wine prefix in WINEPREFIX (scripts/build-windows.sh sets it
# up and runs this); the prefix's scale is put back after.
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=$1/app_win32/orrindale.exe
work=$(mktemp -d)
window_kind="Win32 window"
export WINEDEBUG=-all

source tests/support/x_windows.sh
app_pid=
xvfb=
trap 'clean_up; wine reg delete "HKCU\\Control Panel\\Desktop" /v LogPixels /f >/dev/null 2>&1 || true' EXIT

# Fails unless the window, on a screen of $1 (WIDTHxHEIGHT) at $2 dots per
# inch, fits that screen.
expect_fit() {
    local screen=$1 dpi=$2 main geometry width height
    start_xvfb "$screen"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wine "$exe" >/dev/null 2>&1 &
    app_pid=$!
    main=$(wait_for_window "Orrindale and Display" 60)
    sleep 1
    geometry=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
    width=${geometry%x*}
    height=${geometry#*x}
    ((width <= ${screen%x*} && height <= ${screen#*x})) ||
        fail "at $dpi dpi the window is $geometry, larger than the screen of $screen"
    echo "Win32 window: at $dpi dpi on a screen of $screen the window is $geometry"
    kill "$app_pid" 2>/dev/null || true
    app_pid=
    wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}

# A 1366 by 768 laptop at 150%, and a small netbook screen at 125%.
expect_fit 1366x768 144
expect_fit 1024x600 120
