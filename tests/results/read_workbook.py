#!/usr/bin/env python3
"""Prints what a spreadsheet program shows of an .xlsx workbook, for the tests.

Usage: read_workbook.py WORKBOOK

One record a line, fields separated by tabs:
  sheets  NAME...
  width   COLUMN  WIDTH     (in characters, as a spreadsheet program shows it)
  lastrow ROW
  freeze  CELL              (the top-left cell that scrolls, when panes are frozen)
  cell    ROW  COLUMN  TYPE  BOLD  FONT_COLOR  FILL_PATTERN  FILL_COLOR  TEXT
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


def main():
    try:
        book = openpyxl.load_workbook(sys.argv[1])
    except Exception as problem:  # any reason the file can't be opened is a finding
        print("error\t%s: %s" % (type(problem).__name__, field(str(problem))))
        return 1

    lines = ["sheets\t" + "\t".join(field(name) for name in book.sheetnames)]
    sheet = book.worksheets[0]
    for column in range(1, 5):
        letter = get_column_letter(column)
        dimension = sheet.column_dimensions.get(letter)
        if dimension is not None and dimension.customWidth:
            characters = (dimension.width * DIGIT_PIXELS - PADDING_PIXELS) / DIGIT_PIXELS
            lines.append("width\t%s\t%g" % (letter, round(characters, 2)))
    lines.append("lastrow\t%d" % sheet.max_row)
    if sheet.freeze_panes:
        lines.append("freeze\t%s" % sheet.freeze_panes)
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
            field(text),
        ]
        lines.append("\t".join(fields))
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
