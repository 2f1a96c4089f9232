#!/usr/bin/env python3
"""Makes the downloads' examples/vendors.xlsx from examples/vendors.csv.

The workbook is the vendor export as Excel saves it after opening the CSV: one
sheet, "Vendors", the headings in bold and frozen, and every cell that holds
nothing but digits turned into a number, as Excel turns it. So a ZIP code or a
Tax ID typed without dashes loses its leading zeros ("000482913" becomes
482913), which the review puts back in step 1. Everything else stays text.

    scripts/windows/example-workbook.py examples/vendors.csv OUT.xlsx

Needs openpyxl (python3-openpyxl, in scripts/packages-windows.txt).
"""
import csv
import sys

import openpyxl
from openpyxl.styles import Font
from openpyxl.utils import get_column_letter

# Excel's own default width, and the widest a column is made to fit its text.
DEFAULT_WIDTH = 8.43
WIDEST = 60


def cell_value(text):
    """A cell as Excel reads it from a CSV: digits alone are a number."""
    if text.isascii() and text.isdigit():
        return int(text)
    return text


def main(source, target):
    # utf-8-sig: the CSV starts with the byte order mark that Excel's
    # "CSV UTF-8" writes.
    with open(source, newline="", encoding="utf-8-sig") as csv_file:
        rows = list(csv.reader(csv_file))

    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Vendors"
    for row in rows:
        sheet.append([cell_value(text) for text in row])
    for cell in sheet[1]:
        cell.font = Font(bold=True)
    sheet.freeze_panes = "A2"
    for index in range(1, sheet.max_column + 1):
        longest = max(len(line) for cell in sheet[get_column_letter(index)]
                      for line in str(cell.value or "").split("\n"))
        sheet.column_dimensions[get_column_letter(index)].width = min(
            max(DEFAULT_WIDTH, longest + 2), WIDEST)

    workbook.properties.creator = "Orrindale"
    workbook.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: example-workbook.py VENDORS.csv OUT.xlsx")
    main(sys.argv[1], sys.argv[2])
