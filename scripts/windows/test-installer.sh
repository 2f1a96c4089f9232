#!/usr/bin/env bash
# Installs Orrindale silently under Wine as an ordinary user would (no folder
# given, so the default per-user one), checks the programs, the Start-menu
# shortcut and the "Installed apps" entry, runs the installed command line,
# then uninstalls silently and checks that nothing is left behind.
#
#   scripts/windows/test-installer.sh SETUP.EXE
#
# Uses the Wine prefix in WINEPREFIX (scripts/build-windows.sh sets it up).
set -euo pipefail
setup=$1
export WINEDEBUG=-all
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orrindale'

fail() {
    echo "Installer: $*" >&2
    exit 1
}

# A Windows folder of this prefix's user, as a path on this side.
unix_path() {
    winepath -u "$(wine cmd /c "echo $1" 2>/dev/null | tr -d '\r')"
}

# Waits up to 60 s for the test in "$@" to hold; the uninstaller runs on from
# a copy of itself after the first process has ended.
eventually() {
    local i
    for ((i = 0; i < 240; ++i)); do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}

folder=$(unix_path '%LOCALAPPDATA%\Programs\Orrindale')
shortcut=$(unix_path '%APPDATA%\Microsoft\Windows\Start Menu\Programs')/Orrindale.lnk

wine "$setup" /S || fail "the silent install failed with status $?"
for file in orrindale.exe orrindale-cli.exe README.txt uninstall.exe licenses/zlib.txt \
    examples/payees.txt examples/vendors.csv examples/vendors.xlsx examples/results.txt; do
    [[ -f "$folder/$file" ]] || fail "no $file in $folder"
done
[[ -f "$shortcut" ]] || fail "no Start-menu shortcut at $shortcut"
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
    fail "no uninstall entry under $uninstall_key"
version=$(wine "$folder/orrindale-cli.exe" --version 2>/dev/null | tr -d '\r') ||
    fail "the installed orrindale-cli.exe does not run"
echo "Installed into $folder: $version"

wine "$folder/uninstall.exe" /S || fail "the silent uninstall failed with status $?"
gone() { [[ ! -e "$folder" && ! -e "$shortcut" ]]; }
eventually gone || fail "the uninstaller left $(ls -A "$folder" 2>/dev/null) in $folder or the shortcut"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the uninstall entry $uninstall_key is still there"
fi
echo "Uninstalled: no file, shortcut or registry entry left"
