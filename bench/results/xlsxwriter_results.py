#!/usr/bin/env python3
"""The results workbook written by Python's XlsxWriter, for comparison: the
same cells, formats and widths as the conversion writes, in constant-memory
mode.

Usage: xlsxwriter_results.py RESULTS_FILE WORKBOOK
"""

import sys

import xlsxwriter

TYPE_WORDS = {"1": "EIN", "2": "SSN", "3": "UNKNOWN"}
RESULT_TEXTS = [
    "0: TIN and Name combination matches IRS records.",
    "1: TIN was missing or TIN not 9-digit numeric.",
    "2: TIN entered is not currently issued.",
    "3: TIN and Name combination does not match IRS records.",
    "4: Invalid TIN Matching request (i.e., contains alphas, special characters)",
    "5: Duplicate TIN Matching request.",
    "6: TIN and Name combination matches IRS SSN records.",
    "7: TIN and Name combination matches IRS EIN records.",
    "8: TIN and Name combination matches IRS SSN and EIN records.",
]


def main():
    results_file, workbook_file = sys.argv[1], sys.argv[2]
    book = xlsxwriter.Workbook(workbook_file, {"constant_memory": True})
    header = book.add_format({"bold": True})
    red = book.add_format({"pattern": 1, "bg_color": "#FF0000", "font_color": "#FFFFFF"})
    green = book.add_format({"pattern": 1, "bg_color": "#00FF00"})
    yellow = book.add_format({"pattern": 1, "bg_color": "#FFFF00"})
    fills = [green, red, red, red, red, red, yellow, yellow, yellow]

    sheet = book.add_worksheet("TIN Matching Results")
    for column, text in enumerate(["TYPE", "TIN", "NAME", "BULK TIN RESULT"]):
        sheet.write_string(0, column, text, header)
    with open(results_file, encoding="utf-8", newline=None) as lines:
        for row, line in enumerate(lines, start=1):
            line = line.rstrip("\n")
            fields = line.split(";")
            word = TYPE_WORDS.get(line[:1])
            if word:
                sheet.write_string(row, 0, word)
            if len(fields) >= 3:
                sheet.write_string(row, 1, fields[1])
            if len(fields) >= 4:
                sheet.write_string(row, 2, fields[2])
                code = fields[-1]
                if len(code) == 1 and "0" <= code <= "8":
                    sheet.write_string(row, 3, RESULT_TEXTS[int(code)], fills[int(code)])
    for column, width in enumerate([5, 12, 50, 55]):
        sheet.set_column(column, column, width)
    book.close()


if __name__ == "__main__":
    main()
