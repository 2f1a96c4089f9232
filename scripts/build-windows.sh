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
# Everything goes into build-windows/: the Windows builds of minizip and expat
# (which read the workbooks that the review takes), libxlsxwriter (with
# scripts/windows/libxlsxwriter-wide-paths.patch, on the same minizip) and
# GoogleTest, and a copy of CLI11's headers, in deps/ (built once, then reused
# until the patch or a source package's version changes), the project's build
# in build/,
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
# Each build is redone when what it is made of changes: the Debian source
# package's version, and for libxlsxwriter the patch and the minizip below it.
minizip_key="minizip 1.1 from Debian 12's sources, static, with iowin32"
expat_key="expat 2.5.0 from Debian 12's sources, static"
xlsxwriter_key="libxlsxwriter 1.1.4 with its licence, patch $(sha256sum "$xlsxwriter_patch" | cut -d ' ' -f 1), on $minizip_key"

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

# The addresses of the Debian archives that this machine's apt uses, from
# deb822 .sources files or a classic sources.list, whichever it has.
apt_addresses() {
    cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        2>/dev/null |
        sed -n -e 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' \
            -e 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]\{1,\}\)\{0,1\}\([^[:space:]]*\).*/\2/p' |
        grep -v '^cdrom:' || true
}

# The Debian mirror that this machine's apt uses; empty when it names none.
debian_mirror() {
    apt_addresses | grep -v security | head -n 1 || true
}


# apt reads a sources list of its own from build-windows/apt-sources, so the
# machine's apt configuration stays as it is. The archive's index of sources
# is fetched once for all the packages built in one run, and removed after.
apt_sources=$out/apt-sources
apt_source=(apt-get -q -o "Dir::Etc::SourceList=$apt_sources/sources.list"
    -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$apt_sources/lists")

# Fetches and unpacks the Debian source package $1 (bookworm and its updates,
# with Debian's patches) into build-windows/source-$1, and prints the unpacked
# tree.
fetch_source() {
    local package=$1
    local source=$out/source-$package
    if [[ ! -d "$apt_sources/lists" ]]; then
        local mirror
        mirror=$(debian_mirror)
        mirror=${mirror:-http://deb.debian.org/debian}
        mkdir -p "$apt_sources/lists/partial"
        {
            echo "deb-src $mirror bookworm main"
            echo "deb-src $mirror bookworm-updates main"
        } >"$apt_sources/sources.list"
        logged "$apt_sources/update.log" "${apt_source[@]}" update
    fi
    rm -rf "$source"
    mkdir -p "$source"
    local log=$source/fetch.log
    (cd "$source" && logged "$log" "${apt_source[@]}" source "$package")
    local tree
    tree=$(find "$source" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    [[ -n "$tree" ]] || { echo "$package's source package did not unpack" >&2; return 1; }
    echo "$tree"
}

# minizip: its unzip calls read the workbooks, its zip calls write them for
# libxlsxwriter. Its few C files are compiled as they are, iowin32 (the wide
# Windows file calls that libxlsxwriter opens its workbook with) included.
build_minizip() {
    local tree
    tree=$(fetch_source minizip)
    local build=$out/source-minizip/build
    local log=$out/source-minizip/build.log
    mkdir -p "$build" "$deps/lib/pkgconfig" "$deps/include/minizip"
    local file
    for file in ioapi unzip zip iowin32; do
        logged "$log" x86_64-w64-mingw32-gcc-posix -O2 -c "$tree/$file.c" -I"$tree" \
            -o "$build/$file.o"
    done
    rm -f "$deps/lib/libminizip.a"
    logged "$log" x86_64-w64-mingw32-ar rcs "$deps/lib/libminizip.a" "$build"/*.o
    install -m 644 "$tree"/{ioapi,unzip,zip,iowin32,crypt}.h "$deps/include/minizip/"
    # libxlsxwriter's search for minizip reads its version from the zlib.h
    # beside minizip/, where Debian puts it: the MinGW zlib's own, linked there.
    ln -sf /usr/x86_64-w64-mingw32/include/zlib.h "$deps/include/zlib.h"
    {
        echo "prefix=$deps"
        echo 'libdir=${prefix}/lib'
        echo 'includedir=${prefix}/include/minizip'
        echo
        echo 'Name: minizip'
        echo 'Description: Minizip zip file manipulation library, static, for Windows'
        echo 'Version: 1.1'
        echo 'Libs: -L${libdir} -lminizip -lz'
        echo 'Cflags: -I${includedir}'
    } >"$deps/lib/pkgconfig/minizip.pc"
    install -D -m 644 "$tree/debian/copyright" "$deps/share/licenses/minizip.txt"
    echo "$minizip_key" >"$deps/minizip.built"
}

# expat, the XML parser that reads the workbooks' parts, as a static library.
build_expat() {
    local tree
    tree=$(fetch_source expat)
    local source=$out/source-expat
    local log=$source/build.log
    # Upstream's tree holds the CMake build at its top or in expat/.
    local cmake_tree=$tree
    [[ -f "$cmake_tree/CMakeLists.txt" ]] || cmake_tree=$tree/expat
    # Debian's security patches test "#if XML_DTD == 1", as its autotools build
    # defines it; the CMake build's configuration header defines it empty.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$cmake_tree/expat_config.h.cmake"
    logged "$log" cmake -S "$cmake_tree" -B "$source/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DEXPAT_SHARED_LIBS=OFF \
        -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
    logged "$log" cmake --build "$source/build" --parallel "$jobs"
    logged "$log" cmake --install "$source/build"
    install -D -m 644 "$cmake_tree/COPYING" "$deps/share/licenses/expat.txt"
    echo "$expat_key" >"$deps/expat.built"
}

# libxlsxwriter has no MinGW build in Debian: its Debian source package is
# built here, on the minizip above rather than the copy it bundles, so that
# the programs hold one minizip.
build_xlsxwriter() {
    local tree
    tree=$(fetch_source libxlsxwriter)
    local source=$out/source-libxlsxwriter
    local log=$source/build.log
    # Our patch: the workbook and its scratch files through the wide Windows
    # calls, so that UTF-8 paths outside the ANSI code page work, and the
    # scratch files only in the folder we name (its header tells each hunk).
    # The tree is unpacked afresh above, so the patch always meets the pristine
    # source. Its own tmpfile(), which Windows puts in the root of the drive,
    # stays out (USE_STANDARD_TMPFILE).
    logged "$log" patch -d "$tree" -p1 --forward -i "$xlsxwriter_patch"
    logged "$log" cmake -S "$tree" -B "$source/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DORRINDALE_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF \
        -DBUILD_EXAMPLES=OFF -DUSE_STANDARD_TMPFILE=OFF -DUSE_SYSTEM_MINIZIP=ON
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

if [[ ! -f "$deps/minizip.built" ]] || [[ "$(cat "$deps/minizip.built")" != "$minizip_key" ]]; then
    echo "== Build minizip for Windows"
    build_minizip
fi
if [[ ! -f "$deps/expat.built" ]] || [[ "$(cat "$deps/expat.built")" != "$expat_key" ]]; then
    echo "== Build expat for Windows"
    build_expat
fi
if [[ ! -f "$deps/xlsxwriter.built" ]] || [[ "$(cat "$deps/xlsxwriter.built")" != "$xlsxwriter_key" ]]; then
    echo "== Build libxlsxwriter for Windows"
    build_xlsxwriter
fi
rm -rf "$apt_sources"  # the whole archive's index of sources, no longer needed
if [[ ! -f "$deps/googletest.built" ]] ||
    [[ "$(cat "$deps/googletest.built")" != "$(dpkg-query -W -f='${Version}' libgtest-dev)" ]]; then
    echo "== Build GoogleTest for Windows"
    build_googletest
fi

# CLI11 is header only, so the host's headers serve Windows too. A copy goes
# into the Windows prefix, where the cross-build finds it: the toolchain
# searches the prefix and MinGW's own folders, never the host's /usr/include.
cli11_key="CLI11 $(dpkg-query -W -f='${Version}' libcli11-dev)"
if [[ ! -f "$deps/cli11.copied" ]] || [[ "$(cat "$deps/cli11.copied")" != "$cli11_key" ]]; then
    echo "== Copy CLI11's headers for Windows"
    rm -rf "$deps/include/CLI"
    mkdir -p "$deps/include"
    cp -R /usr/include/CLI "$deps/include/CLI"
    echo "$cli11_key" >"$deps/cli11.copied"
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
    -DCMAKE_BUILD_TYPE=Release -DORRINDALE_WARNINGS_AS_ERRORS=ON -DORRINDALE_BUILD_GUI=OFF >/dev/null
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
echo "== Win32 window on small screens at large scales"
tests/app_win32/fits_screen.sh "$out/build"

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
# A folder "Orrindale" with the two programs, stripped, a README.txt, the
# examples, and the licence texts of the libraries built into them.
x86_64-w64-mingw32-strip -o "$stage/Orrindale/orrindale.exe" "$out/build/app_win32/orrindale.exe"
x86_64-w64-mingw32-strip -o "$stage/Orrindale/orrindale-cli.exe" "$out/build/cli/orrindale-cli.exe"
crlf >"$stage/Orrindale/README.txt" <<EOF
Orrindale $version for 64-bit Windows

Orrindale helps payers and their agents get a clean upload to the IRS Bulk TIN
Matching service, and read its answer. From the zip, this folder needs no
installing: run the programs from it, wherever it is. The installer puts the
same files in %LOCALAPPDATA%\Programs\Orrindale and adds Orrindale to the
Start menu.

orrindale.exe      The window. "Run" reviews a TIN list (one record a line:
                   type;TIN;name or type;TIN;name;account number, an Excel
                   workbook (.xlsx), or a list saved from Excel as CSV or as
                   tab-delimited text) and writes "Ready for TIN Match.txt" and "Potential Errors.txt"
                   beside it. "Convert" turns the results file that the
                   service sends back into "Tin Match Results.xlsx". A file
                   dragged from Explorer onto a file box puts its path there.

orrindale-cli.exe  The same two jobs from a command prompt. Neither the zip
                   nor the installer adds this folder to PATH: open
                   PowerShell or a command prompt in this folder and run
                   .\orrindale-cli.exe --help for its usage, or, for a
                   first try, .\orrindale-cli.exe review examples\payees.txt

examples\          Made-up files to try both jobs on:
                   payees.txt    a TIN list in the upload's own form
                   vendors.csv   a vendor list exported from an accounting
                                 program, with column headings
                   vendors.xlsx  the same list as an Excel workbook
                   results.txt   a results file as the service sends it back
                   A review writes its two files beside the list, and the
                   next review in that folder replaces them: copy an example
                   to a folder of your own (in Documents, say) to keep what
                   it gives. Their TINs are made up, and none is a person's.

licenses\          The licences of the libraries built into the programs:
                   libxlsxwriter (with the code it bundles), minizip, expat,
                   zlib, the MinGW-w64 runtime and GCC's C++ runtime, and
                   CLI11, which parses orrindale-cli's command line.
EOF
# The examples, for a first try and for the release checklist: the text files
# with Windows line ends, and the workbook made from the CSV as Excel saves it.
# Debian's own Python, where python3-openpyxl puts openpyxl.
mkdir -p "$stage/Orrindale/examples"
for example in payees.txt vendors.csv results.txt; do
    crlf "examples/$example" >"$stage/Orrindale/examples/$example"
done
/usr/bin/python3 scripts/windows/example-workbook.py examples/vendors.csv \
    "$stage/Orrindale/examples/vendors.xlsx"
crlf "$deps/share/licenses/libxlsxwriter.txt" >"$stage/Orrindale/licenses/libxlsxwriter.txt"
crlf "$deps/share/licenses/minizip.txt" >"$stage/Orrindale/licenses/minizip.txt"
crlf "$deps/share/licenses/expat.txt" >"$stage/Orrindale/licenses/expat.txt"
crlf /usr/share/doc/libz-mingw-w64-dev/copyright >"$stage/Orrindale/licenses/zlib.txt"
crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$stage/Orrindale/licenses/mingw-w64.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright >"$stage/Orrindale/licenses/gcc-runtime.txt"
crlf /usr/share/doc/libcli11-dev/copyright >"$stage/Orrindale/licenses/cli11.txt"

# Both programs must run on a bare Windows: every DLL they import ships with it.
for exe in orrindale.exe orrindale-cli.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$stage/Orrindale/$exe" |
        sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    while read -r dll; do
        case $dll in
            advapi32.dll | comctl32.dll | comdlg32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | \
                ole32.dll | rstrtmgr.dll | shell32.dll | user32.dll | uxtheme.dll | api-ms-win-*) ;;
            *) echo "$exe imports $dll, which Windows does not ship" >&2; exit 1 ;;
        esac
    done <<<"$imports"
    echo "$exe: $(stat -c %s "$stage/Orrindale/$exe") bytes, imports" $imports
done

(cd "$stage" && zip -q -r -X "$zipfile" Orrindale)
listed=$(unzip -Z1 "$zipfile" | sort | tr '\n' ' ')
expected="Orrindale/ Orrindale/README.txt Orrindale/examples/ Orrindale/examples/payees.txt"
expected+=" Orrindale/examples/results.txt Orrindale/examples/vendors.csv"
expected+=" Orrindale/examples/vendors.xlsx Orrindale/licenses/ Orrindale/licenses/cli11.txt"
expected+=" Orrindale/licenses/expat.txt Orrindale/licenses/gcc-runtime.txt"
expected+=" Orrindale/licenses/libxlsxwriter.txt Orrindale/licenses/mingw-w64.txt"
expected+=" Orrindale/licenses/minizip.txt"
expected+=" Orrindale/licenses/zlib.txt Orrindale/orrindale-cli.exe Orrindale/orrindale.exe "
if [[ "$listed" != "$expected" ]]; then
    echo "The zip holds: $listed; expected: $expected" >&2
    exit 1
fi
# Each download's size and SHA-256, which the release checklist's record
# sheet compares with what the tester downloaded.
wrote() {
    echo "Wrote $1 ($(stat -c %s "$1") bytes, SHA-256 $(sha256sum "$1" | cut -d ' ' -f 1))"
}
wrote "$zipfile"

echo "== The zip's orrindale-cli.exe on the zip's examples under Wine, with msvcrt's errors shown"
scripts/windows/check-msvcrt.sh jobs "$zipfile"

echo "== Installer"
logged "$dist/makensis.log" makensis -V2 -DVERSION="$version" -DSTAGE="$stage" \
    -DSIZE_KB="$(du -sk "$stage/Orrindale" | cut -f 1)" \
    -DICON="$out/build/app_win32/orrindale_win32_resources/orrindale.ico" -DOUTFILE="$setup" \
    scripts/windows/installer.nsi
rm -rf "$stage"
scripts/windows/test-installer.sh "$setup"
wrote "$setup"
