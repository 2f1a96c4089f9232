#!/usr/bin/env bash
# Renders the Summary sheet of a converted results file to docs/summary.png for
# the conversion guide (docs/conversion.md), without a display. A made-up
# results file of 2,000 lines is converted by orrindale-cli; a copy of the
# workbook is set to print only its Summary (on its one page) with grid lines
# and row and column headings; LibreOffice prints that copy to PDF, and the
# page is cut to what it shows.
#
# Needs, beyond a build of orrindale-cli: LibreOffice Calc (Debian:
# libreoffice-calc-nogui), pdftoppm (poppler-utils), pnmcrop and pnmtopng
# (netpbm) and Python 3. They are for this picture only, so
# scripts/packages.txt does not list them.
#   docs/summary-picture.sh [BUILD_DIR]       default: build-dev
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-dev}
cli="$build/cli/orrindale-cli"
for tool in soffice pdftoppm pnmcrop pnmtopng python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "summary-picture.sh: $tool is missing (see the comment at the top)" >&2
        exit 1
    fi
done
[[ -x "$cli" ]] || { echo "summary-picture.sh: no $cli; build orrindale-cli first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Results as the service might send them back for a list of 2,000 payees:
# mostly matches, a share of mismatches, and a few lines without a valid code.
python3 - "$work/results.txt" <<'PY'
import random, sys
words = ["ALPHA", "SUPPLY", "JOHN", "SMITH", "MARIA", "GARCIA", "TRUCKING", "DENTAL",
         "WEST", "CONSULTING", "LLC", "INC", "PARTNERS", "HOLDINGS"]
codes = ["0"] * 62 + ["1"] * 2 + ["2"] + ["3"] * 12 + ["4"] + ["5"] * 2 + ["6"] * 9 \
    + ["7"] * 7 + ["8"] * 2 + ["", "9"]
pick = random.Random(7)
with open(sys.argv[1], "w", newline="\r\n") as out:
    for k in range(2000):
        name = " ".join(pick.choice(words) for _ in range(pick.randint(2, 3)))
        account = ";A-%05d" % k if k % 10 == 0 else ""
        out.write("%d;%09d;%s%s;%s\n" % (pick.randint(1, 3), pick.randrange(10**9), name,
                                        account, pick.choice(codes)))
PY
"$cli" convert "$work/results.txt" >/dev/null

# The copy: the other sheets hidden, the Summary in front and set up to print
# with the grid and the headings a screen shows.
python3 - "$work/Tin Match Results.xlsx" "$work/summary.xlsx" <<'PY'
import sys, zipfile
source, copy = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(source) as book, zipfile.ZipFile(copy, "w", zipfile.ZIP_DEFLATED) as out:
    for item in book.infolist():
        data = book.read(item.filename).decode("utf-8")
        if item.filename == "xl/workbook.xml":
            data = data.replace('<workbookView ', '<workbookView activeTab="1" ', 1)
            for sheet in ("rId1", "rId3"):  # the results and Follow-up
                data = data.replace('r:id="%s"/>' % sheet, 'state="hidden" r:id="%s"/>' % sheet, 1)
        elif item.filename == "xl/worksheets/sheet2.xml":
            data = data.replace('<pageMargins ', '<printOptions headings="1" gridLines="1"/><pageMargins ', 1)
        out.writestr(item, data)
PY
# A profile of its own, so that no setting of the user's is read or changed.
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf \
    --outdir "$work" "$work/summary.xlsx" >/dev/null 2>&1
pdftoppm -r 150 -f 1 -l 1 "$work/summary.pdf" >"$work/page.ppm"
pnmcrop -white -margin=8 "$work/page.ppm" | pnmtopng -compression 9 >"$root/docs/summary.png"
echo "$root/docs/summary.png"
