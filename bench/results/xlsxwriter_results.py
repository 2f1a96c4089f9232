#!/usr/bin/env python3
"""The results workbook written by Python's XlsxWriter, for comparison: the
same cells, formats, widths, sheet settings, Summary and chart as the
conversion writes, in constant-memory mode, the file read twice as the
conversion reads it.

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


FILL_COLORS = ["#00FF00"] + ["#FF0000"] * 5 + ["#FFFF00"] * 3


def account_number(fields):
    """The text between the third separator and the last one."""
    return ";".join(fields[3:-1]) if len(fields) >= 5 else ""


def main():
    results_file, workbook_file = sys.argv[1], sys.argv[2]
    with open(results_file, encoding="utf-8", newline=None) as lines:
        accounts = any(account_number(line.rstrip("\n").split(";")) for line in lines)

    book = xlsxwriter.Workbook(workbook_file, {"constant_memory": True})
    header = book.add_format({"bold": True})
    share = book.add_format({"num_format": "0.0%"})
    red = book.add_format({"pattern": 1, "bg_color": "#FF0000", "font_color": "#FFFFFF"})
    green = book.add_format({"pattern": 1, "bg_color": "#00FF00"})
    yellow = book.add_format({"pattern": 1, "bg_color": "#FFFF00"})
    fills = [green, red, red, red, red, red, yellow, yellow, yellow]

    sheet = book.add_worksheet("TIN Matching Results")
    headers = ["TYPE", "TIN", "NAME", "BULK TIN RESULT"] + (["ACCOUNT NUMBER"] if accounts else [])
    for column, text in enumerate(headers):
        sheet.write_string(0, column, text, header)
    counts = [0] * 10  # by code, then lines without one
    row = 0
    with open(results_file, encoding="utf-8", newline=None) as lines:
        for row, line in enumerate(lines, start=1):
            line = line.rstrip("\n")
            fields = line.split(";")
            word = TYPE_WORDS.get(line[:1])
            if word:
                sheet.write_string(row, 0, word)
            if len(fields) >= 3:
                sheet.write_string(row, 1, fields[1])
            code = 9
            if len(fields) >= 4:
                sheet.write_string(row, 2, fields[2])
                text = fields[-1]
                if len(text) == 1 and "0" <= text <= "8":
                    code = int(text)
                    sheet.write_string(row, 3, RESULT_TEXTS[code], fills[code])
                account = account_number(fields)
                if account:
                    sheet.write_string(row, 4, account)
            counts[code] += 1
    for column, width in enumerate([9, 12, 50, 55, 20][: len(headers)]):
        sheet.set_column(column, column, width)
    sheet.freeze_panes(1, 0)
    sheet.autofilter(0, 0, row, len(headers) - 1)
    sheet.set_landscape()
    sheet.fit_to_pages(1, 0)
    sheet.repeat_rows(0)

    summary = book.add_worksheet("Summary")
    for column, text in enumerate(["BULK TIN RESULT", "RECORDS", "SHARE"]):
        summary.write_string(0, column, text, header)
    labels = RESULT_TEXTS + ["No valid result code", "Total"]
    for k, label in enumerate(labels):
        records = counts[k] if k < 10 else row
        summary.write_string(k + 1, 0, label, fills[k] if k < 9 else None)
        summary.write_number(k + 1, 1, records)
        summary.write_number(k + 1, 2, records / row if row else 0, share)
    for column, width in enumerate([75, 10, 9]):
        summary.set_column(column, column, width)
    chart = book.add_chart({"type": "column"})
    chart.set_title({"name": "Records by result code"})
    chart.set_legend({"none": True})
    chart.add_series({
        "categories": ["Summary", 1, 0, 9, 0],
        "values": ["Summary", 1, 1, 9, 1],
        "points": [{"fill": {"color": color}, "border": {"color": "#808080", "width": 0.75}}
                   for color in FILL_COLORS],
        "data_labels": {"value": True},
    })
    chart.set_x_axis({"num_font": {"size": 8, "rotation": -45}})
    summary.insert_chart(0, 4, chart, {"x_scale": 1.5, "y_scale": 2.25})
    book.close()


if __name__ == "__main__":
    main()
