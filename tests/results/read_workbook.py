#!/usr/bin/env python3
"""Prints what a spreadsheet program shows of an .xlsx workbook, for the tests.

Usage: read_workbook.py WORKBOOK

One record a line, fields separated by tabs:
  sheets  NAME...
  active  NAME              (the sheet shown on opening)
then for each sheet, in order, "sheet NAME" and the records of that sheet:
  width   COLUMN  WIDTH     (in characters, as a spreadsheet program shows it)
  lastrow ROW
  freeze  CELL              (the top-left cell that scrolls, when panes are frozen)
  filter  RANGE             (the autofilter's cells, when there is one)
  print   ORIENTATION  FIT_TO_PAGE  PAGES_WIDE  PAGES_TALL  TITLE_ROWS
                            (PAGES_* count when FIT_TO_PAGE is 1; 0 is "as many
                            as it takes"; TITLE_ROWS as in "1:1")
  chart   KIND  CELL  TITLE  LABELS  VALUES  COLORS
                            (KIND as in "bar:col", a column chart; CELL its top
                            left corner; LABELS and VALUES the series' ranges;
                            COLORS the columns' fills, comma-separated)
  cell    ROW  COLUMN  TYPE  BOLD  FONT_COLOR  FILL_PATTERN  FILL_COLOR
          NUMBER_FORMAT  TEXT
Rows and columns count from 1. An empty field is written "-". In TEXT a
backslash is written \\\\, a tab \\t and any other control character \\uHHHH.
A workbook that can't be read gives one line "error MESSAGE" and exit status 1.
"""

import re
import sys

import openpyxl
from openpyxl.utils import get_column_letter

# A spreadsheet program shows "_xHHHH_" in a text as the character U+HHHH
# (the format's escape for characters XML can't carry); openpyxl leaves inline
# strings as they are, so the escape is undone here.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")

# Calibri 11, the default font: a digit is 7 pixels wide, and a column carries
# 5 pixels of padding on top of its width in characters.
DIGIT_PIXELS = 7
PADDING_PIXELS = 5


def shown_text(value):
    return ESCAPE.sub(lambda match: chr(int(match.group(1), 16)), value)


def field(text):
    if text is None or text == "":
        return "-"
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20 or 0x7F <= ord(ch) <= 0x9F:
            out.append("\\u%04X" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def color(value):
    if value is None:
        return "-"
    if value.type == "rgb":
        return value.rgb
    return "%s:%s" % (value.type, value.value)


def rich_text(title):
    """The plain text of a chart title."""
    if title is None or title.tx is None or title.tx.rich is None:
        return ""
    return "".join(run.t for paragraph in title.tx.rich.p for run in (paragraph.r or []))


def reference(data):
    """The cell range a chart series takes its labels or values from."""
    if data is None:
        return ""
    for ref in (getattr(data, "strRef", None), getattr(data, "numRef", None)):
        if ref is not None:
            return ref.f
    return ""


def chart_records(sheet):
    lines = []
    for chart in sheet._charts:
        kind = type(chart).__name__.replace("Chart", "").lower()
        if getattr(chart, "type", None):
            kind += ":" + chart.type
        marker = chart.anchor._from
        corner = "%s%d" % (get_column_letter(marker.col + 1), marker.row + 1)
        series = chart.series[0] if chart.series else None
        colors = []
        for point in (series.dPt if series is not None else []):
            fill = point.spPr.solidFill if point.spPr is not None else None
            rgb = fill.srgbClr if fill is not None else None
            colors.append(getattr(rgb, "val", rgb) or "")
        fields = [
            "chart",
            kind,
            corner,
            field(rich_text(chart.title)),
            field(reference(series.cat) if series is not None else ""),
            field(reference(series.val) if series is not None else ""),
            field(",".join(colors)),
        ]
        lines.append("\t".join(fields))
    return lines


def print_record(sheet):
    setup = sheet.page_setup
    fit = sheet.sheet_properties.pageSetUpPr
    # Absent attributes mean 1 page each way, as the format has it.
    wide = 1 if setup.fitToWidth is None else int(setup.fitToWidth)
    tall = 1 if setup.fitToHeight is None else int(setup.fitToHeight)
    return "\t".join([
        "print",
        field(setup.orientation),
        "1" if fit is not None and fit.fitToPage else "0",
        str(wide),
        str(tall),
        field(sheet.print_title_rows),
    ])


def sheet_records(sheet):
    lines = ["sheet\t" + field(sheet.title)]
    for letter, dimension in sorted(sheet.column_dimensions.items()):
        if dimension.customWidth:
            characters = (dimension.width * DIGIT_PIXELS - PADDING_PIXELS) / DIGIT_PIXELS
            lines.append("width\t%s\t%g" % (letter, round(characters, 2)))
    lines.append("lastrow\t%d" % sheet.max_row)
    if sheet.freeze_panes:
        lines.append("freeze\t%s" % sheet.freeze_panes)
    if sheet.auto_filter.ref:
        lines.append("filter\t%s" % sheet.auto_filter.ref)
    lines.append(print_record(sheet))
    lines.extend(chart_records(sheet))
    # The cells that exist, without making the empty ones of a sparse sheet
    # (iter_rows would make every cell up to the last row).
    for _, cell in sorted(sheet._cells.items()):
        if cell.value is None:
            continue
        text = shown_text(cell.value) if isinstance(cell.value, str) else str(cell.value)
        fill = cell.fill
        fields = [
            "cell",
            str(cell.row),
            str(cell.column),
            cell.data_type,
            "1" if cell.font.b else "0",
            color(cell.font.color),
            field(fill.patternType),
            color(fill.fgColor) if fill.patternType else "-",
            field(cell.number_format),
            field(text),
        ]
        lines.append("\t".join(fields))
    return lines


def main():
    try:
        book = openpyxl.load_workbook(sys.argv[1])
    except Exception as problem:  # any reason the file can't be opened is a finding
        print("error\t%s: %s" % (type(problem).__name__, field(str(problem))))
        return 1

    lines = ["sheets\t" + "\t".join(field(name) for name in book.sheetnames)]
    lines.append("active\t" + field(book.active.title))
    for sheet in book.worksheets:
        lines.extend(sheet_records(sheet))
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
