#!/usr/bin/env bash
# Checks the .deb that scripts/build-deb.sh built: unpacks it into a throwaway
# folder and runs orrindale-cli from there, then holds the package, its desktop
# entry, its AppStream metainfo, its icons and its manual pages to the checks
# of Debian's own tools. Exits non-zero on the first failure.
#   scripts/check-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt)
deb=build-deb/orrindale_${version}_$(dpkg --print-architecture).deb
[[ -f "$deb" ]] || { echo "No $deb: run scripts/build-deb.sh first" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "check-deb: $*" >&2
    exit 1
}
# Tools that print nothing when all is well: any output is a finding.
silent() {
    local what=$1 output
    shift
    output=$("$@" 2>&1) || fail "$what failed:"$'\n'"$output"
    [[ -z "$output" ]] || fail "$what:"$'\n'"$output"
}

echo "Package: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /'
dpkg -x "$deb" "$root"

# The programs run from the unpacked tree, finding their libraries in the system.
cli=$root/usr/bin/orrindale-cli
[[ "$("$cli" --version)" == "orrindale-cli $version" ]] ||
    fail "orrindale-cli --version says \"$("$cli" --version)\", not \"orrindale-cli $version\""
for program in "$cli" "$root/usr/bin/orrindale"; do
    if ldd "$program" | grep -q "not found"; then
        fail "$program misses libraries:"$'\n'"$(ldd "$program" | grep "not found")"
    fi
done
mkdir "$root/work"
cp examples/payees.txt "$root/work/"
"$cli" review "$root/work/payees.txt" >/dev/null
[[ -s "$root/work/Ready for TIN Match.txt" ]] || fail "the installed orrindale-cli wrote no ready file"

# Debian's policy checks; the report is shown whole. Lintian also warns that it
# runs as root, which a CI does.
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
report=$(grep -v "running with root privileges is not recommended" <<<"$report" || true)
echo "lintian: ${report:-no tags}"
[[ $status -eq 0 ]] || fail "lintian found errors in $deb"

silent desktop-file-validate desktop-file-validate "$root/usr/share/applications/orrindale.desktop"
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo" >/dev/null ||
        fail "appstreamcli validate:"$'\n'"$(appstreamcli validate --no-net "$metainfo")"
done

# Every icon size is there, and each PNG is as large as its folder says.
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/orrindale.png
    [[ "$(file -b "$icon")" == "PNG image data, $size x $size,"* ]] ||
        fail "$icon: $(file -b "$icon")"
done
[[ "$(file -b "$root/usr/share/icons/hicolor/scalable/apps/orrindale.svg")" == "SVG"* ]] ||
    fail "no scalable icon"

# The manual pages render without a warning, as lintian's own check does them.
for page in "$root"/usr/share/man/man1/*.1.gz; do
    silent "man -l $(basename "$page")" sh -c 'LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$1" >/dev/null' sh "$page"
    silent "groff -ww $(basename "$page")" sh -c 'zcat "$1" | groff -ww -man -Tutf8 -z' sh "$page"
done
[[ -f "$root/usr/share/man/man1/orrindale-cli.1.gz" ]] || fail "no orrindale-cli.1 manual page"

echo "The .deb passed every check."
