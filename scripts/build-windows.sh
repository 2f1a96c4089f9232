#!/usr/bin/env bash
# Cross-builds Orrindale's window, orrindale-cli and their tests for 64-bit
# Windows with MinGW-w64 on Debian 12, runs the tests under Wine through
# ctest, drives the window from the keyboard, and packs and tests both
# downloads.
# Exits non-zero on any failure.
#
#   scripts/build-windows.sh
#
# The programs link Windows' own msvcrt.dll, which refuses some calls that
# Wine's takes: the leg fails when libxlsxwriter passes msvcrt.dll a printf
# format it lacks, and (scripts/windows/check-msvcrt.sh) when either .exe
# imports a function on scripts/windows/msvcrt-denied.txt (checked right after
# the build) or the zip's orrindale-cli.exe makes Wine's C runtime report an
# error.
#
# Everything goes into build-windows/: the Windows builds of libxlsxwriter (with
# scripts/windows/libxlsxwriter-wide-paths.patch) and GoogleTest in deps/ (built
# once, then reused until the patch changes), the project's build in build/,
# Wine's own prefix in wineprefix/ (so ~/.wine is never touched) and, once
# the tests and the window's keyboard test pass, the portable zip
# dist/Orrindale-<version>-win64.zip and the installer
# dist/Orrindale-<version>-win64-setup.exe, which is tested too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
out=$root/build-windows
deps=$out/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
xlsxwriter_patch=$root/scripts/windows/libxlsxwriter-wide-paths.patch
# The libxlsxwriter build is redone whenever the patch changes.
xlsxwriter_key="libxlsxwriter 1.1.4 with its licence, patch $(sha256sum "$xlsxwriter_patch" | cut -d ' ' -f 1)"

scripts/install-packages.sh scripts/packages-windows.txt

mkdir -p "$out" "$deps"

# Runs a command with its output in the log file $1, shown only if it fails.
logged() {
    local log=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        cat "$log" >&2
        echo "Failed: $* (log: $log)" >&2
        return 1
    fi
}

# The Debian mirror that this machine's apt uses, from deb822 .sources files or
# a classic sources.list, whichever it has; empty when it names none.
debian_mirror() {
    cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        2>/dev/null |
        sed -n -e 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' \
            -e 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]\{1,\}\)\{0,1\}\([^[:space:]]*\).*/\2/p' |
        grep -v -e security -e '^cdrom:' | head -n 1 || true
}

# libxlsxwriter has no MinGW build in Debian: its Debian source package is
# built here. apt reads a sources list of its own from build-windows/source,
# so the machine's apt configuration stays as it is.
build_xlsxwriter() {
    local source=$out/source
    local mirror
    mirror=$(debian_mirror)
    mirror=${mirror:-http://deb.debian.org/debian}
    rm -rf "$source"
    mkdir -p "$source/lists/partial"
    echo "deb-src $mirror bookworm main" >"$source/sources.list"
    local apt=(apt-get -q -o "Dir::Etc::SourceList=$source/sources.list"
        -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$source/lists")
    local log=$source/build.log
    logged "$log" "${apt[@]}" update
    (cd "$source" && logged "$log" "${apt[@]}" source libxlsxwriter)
    rm -rf "$source/lists"  # the whole archive's index of sources, no longer needed
    local tree
    tree=$(find "$source" -mindepth 1 -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -n 1)
    [[ -n "$tree" ]] || { echo "libxlsxwriter's source package did not unpack" >&2; return 1; }
    # Our patch: the workbook and its scratch files through the wide Windows
    # calls, so that UTF-8 paths outside the ANSI code page work, and the
    # scratch files only in the folder we name (its header tells each hunk).
    # The tree is unpacked afresh above, so the patch always meets the pristine
    # source. Its own tmpfile(), which Windows puts in the root of the drive,
    # stays out (USE_STANDARD_TMPFILE).
    logged "$log" patch -d "$tree" -p1 --forward -i "$xlsxwriter_patch"
    logged "$log" cmake -S "$tree" -B "$source/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_STANDARD_TMPFILE=OFF
    logged "$log" cmake --build "$source/build" --parallel "$jobs"
    logged "$log" cmake --install "$source/build"
    # Its licence covers the code it bundles too (minizip, tmpfileplus, md5).
    install -D -m 644 "$tree/License.txt" "$deps/share/licenses/libxlsxwriter.txt"
    echo "$xlsxwriter_key" >"$deps/xlsxwriter.built"
}

# GoogleTest from the sources that libgtest-dev ships, with the same toolchain.
build_googletest() {
    local build=$out/googletest
    rm -rf "$build"
    mkdir -p "$build"
    local log=$build/build.log
    logged "$log" cmake -S /usr/src/googletest -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF \
        -DBUILD_SHARED_LIBS=OFF
    logged "$log" cmake --build "$build" --parallel "$jobs"
    logged "$log" cmake --install "$build"
    dpkg-query -W -f='${Version}\n' libgtest-dev >"$deps/googletest.built"
}

if [[ ! -f "$deps/xlsxwriter.built" ]] || [[ "$(cat "$deps/xlsxwriter.built")" != "$xlsxwriter_key" ]]; then
    echo "== Build libxlsxwriter for Windows"
    build_xlsxwriter
fi
if [[ ! -f "$deps/googletest.built" ]] ||
    [[ "$(cat "$deps/googletest.built")" != "$(dpkg-query -W -f='${Version}' libgtest-dev)" ]]; then
    echo "== Build GoogleTest for Windows"
    build_googletest
fi

# libxlsxwriter is C built without MinGW's own stdio, so its printf formats go
# to msvcrt.dll, which has no %zu, %jd, %td, %lld or %hhd: none may be in it.
old_formats=$(strings -a "$deps/lib/libxlsxwriter.a" |
    grep -oE '%[-+ #0]*([0-9]+|\*)?(\.([0-9]+|\*))?(hh|ll|z|j|t)[diouxXn]' | sort -u || true)
if [[ -n "$old_formats" ]]; then
    echo "libxlsxwriter passes msvcrt.dll printf formats it lacks:" $old_formats >&2
    exit 1
fi

# The build runs test programs too (test discovery), so Wine is ready first:
# a prefix of its own, quiet, and a server that stays up until we are done.
# wineboot finishes the prefix's start-up before any test runs; without it
# Wine's services can keep ctest's output open and ctest never returns.
export WINEPREFIX=$out/wineprefix
export WINEDEBUG=-all
# A UTF-8 locale, so that Wine reads the programs' arguments (folder names such
# as "Café" and "日本" in the tests) as UTF-8.
export LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -i >/dev/null 2>&1

echo "== Cross-build for Windows (warnings are errors)"
cmake -S . -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORRINDALE_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Debug -DORRINDALE_WARNINGS_AS_ERRORS=ON -DORRINDALE_BUILD_GUI=OFF >/dev/null
cmake --build "$out/build" --parallel "$jobs"

echo "== Imports that Windows' msvcrt.dll does differently from Wine's"
scripts/windows/check-msvcrt.sh imports "$out/build/app_win32/orrindale.exe" \
    "$out/build/cli/orrindale-cli.exe"

echo "== Test under Wine"
# The results tests read their workbooks back through openpyxl, which Wine can't
# start: a reader on this side answers them through a spool folder.
spool=$out/workbook-spool
rm -rf "$spool"
mkdir -p "$spool"
scripts/windows/workbook-reader-spool.sh "$spool" &
reader_pid=$!
# The window's tests make a (hidden) dialog, for which Wine needs a display: a
# virtual screen, whose number Xvfb picks and writes on the given descriptor.
exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
    echo "pid $!")
read -r _ xvfb_pid <&"$display_fd"
trap 'kill "$reader_pid" "$xvfb_pid" 2>/dev/null || true; wineserver -k || true' EXIT
read -r -t 30 display_number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$display_number ORRINDALE_WORKBOOK_SPOOL="Z:$spool" \
    ctest --test-dir "$out/build" --output-on-failure --parallel "$jobs" --timeout 600
kill "$xvfb_pid" 2>/dev/null || true

echo "== Win32 window under Xvfb, driven from the keyboard"
tests/app_win32/smoke.sh "$out/build"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
[[ -n "$version" ]] || { echo "No project version in $out/build/CMakeCache.txt" >&2; exit 1; }
dist=$out/dist
stage=$dist/stage
zipfile=$dist/Orrindale-$version-win64.zip
setup=$dist/Orrindale-$version-win64-setup.exe
rm -rf "$stage" "$zipfile" "$setup"
mkdir -p "$stage/Orrindale/licenses"

# Text files get Windows line ends, so that Notepad on any version shows lines.
crlf() {
    sed 's/\r*$/\r/' "$@"
}

echo "== Portable zip"
# A folder "Orrindale" with the two programs, stripped, a README.txt, and the
# licence texts of the libraries built into them.
x86_64-w64-mingw32-strip -o "$stage/Orrindale/orrindale.exe" "$out/build/app_win32/orrindale.exe"
x86_64-w64-mingw32-strip -o "$stage/Orrindale/orrindale-cli.exe" "$out/build/cli/orrindale-cli.exe"
crlf >"$stage/Orrindale/README.txt" <<EOF
Orrindale $version for 64-bit Windows

Orrindale helps payers and their agents get a clean upload to the IRS Bulk TIN
Matching service, and read its answer. The portable folder needs no
installing: run the programs from it, wherever it is.

orrindale.exe      The window. "Run" reviews a TIN list (one record a line:
                   type;TIN;name or type;TIN;name;account number, or a list
                   saved from Excel as CSV or as tab-delimited text) and
                   writes "Ready for TIN Match.txt" and "Potential Errors.txt"
                   beside it. "Convert" turns the results file that the
                   service sends back into "Tin Match Results.xlsx". A file
                   dragged from Explorer onto a file box puts its path there.

orrindale-cli.exe  The same two jobs from a command prompt; run
                   "orrindale-cli --help" for its usage.

licenses\          The licences of the libraries built into both programs:
                   libxlsxwriter (with the code it bundles), zlib, the
                   MinGW-w64 runtime and GCC's C++ runtime.
EOF
crlf "$deps/share/licenses/libxlsxwriter.txt" >"$stage/Orrindale/licenses/libxlsxwriter.txt"
crlf /usr/share/doc/libz-mingw-w64-dev/copyright >"$stage/Orrindale/licenses/zlib.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$stage/Orrindale/licenses/mingw-w64.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright >"$stage/Orrindale/licenses/gcc-runtime.txt"

# Both programs must run on a bare Windows: every DLL they import ships with it.
for exe in orrindale.exe orrindale-cli.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$stage/Orrindale/$exe" |
        sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    while read -r dll; do
        case $dll in
            advapi32.dll | comctl32.dll | comdlg32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | \
                ole32.dll | shell32.dll | user32.dll | uxtheme.dll | api-ms-win-*) ;;
            *) echo "$exe imports $dll, which Windows does not ship" >&2; exit 1 ;;
        esac
    done <<<"$imports"
    echo "$exe: $(stat -c %s "$stage/Orrindale/$exe") bytes, imports" $imports
done

(cd "$stage" && zip -q -r -X "$zipfile" Orrindale)
listed=$(unzip -Z1 "$zipfile" | sort | tr '\n' ' ')
expected="Orrindale/ Orrindale/README.txt Orrindale/licenses/ Orrindale/licenses/gcc-runtime.txt"
expected+=" Orrindale/licenses/libxlsxwriter.txt Orrindale/licenses/mingw-w64.txt"
expected+=" Orrindale/licenses/zlib.txt Orrindale/orrindale-cli.exe Orrindale/orrindale.exe "
if [[ "$listed" != "$expected" ]]; then
    echo "The zip holds: $listed; expected: $expected" >&2
    exit 1
fi
echo "Wrote $zipfile ($(stat -c %s "$zipfile") bytes)"

echo "== The zip's orrindale-cli.exe under Wine, with msvcrt's errors shown"
scripts/windows/check-msvcrt.sh jobs "$zipfile"

echo "== Installer"
logged "$dist/makensis.log" makensis -V2 -DVERSION="$version" -DSTAGE="$stage" \
    -DSIZE_KB="$(du -sk "$stage/Orrindale" | cut -f 1)" \
    -DICON="$out/build/app_win32/orrindale_win32_resources/orrindale.ico" -DOUTFILE="$setup" \
    scripts/windows/installer.nsi
rm -rf "$stage"
scripts/windows/test-installer.sh "$setup"
echo "Wrote $setup ($(stat -c %s "$setup") bytes)"
