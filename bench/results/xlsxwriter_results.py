#!/usr/bin/env python3
"""The results workbook written by Python's XlsxWriter, for comparison: the
same cells, formats, widths, sheet settings, Summary, chart and Follow-up sheet
as the conversion writes, in constant-memory mode, the file read twice as the
conversion reads it and the lines to follow up kept meanwhile.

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
ACTIONS = [
    "Nothing: the name and TIN match.",
    "Get the payee's TIN from their Form W-9 and check it again.",
    "Ask the payee for a new Form W-9: the IRS has not issued this TIN.",
    "Ask the payee for a Form W-9 with the name exactly as the IRS has it for this TIN (for a "
    "business, the name on its EIN letter).",
    "Correct the record (a 9-digit TIN; a name of letters, digits, spaces, & and -) and check it "
    "again.",
    "Nothing new: this TIN and name were sent twice; the first answer stands.",
    "Report this TIN as an SSN.",
    "Report this TIN as an EIN.",
    "Ask the payee whether to report this TIN as an SSN or an EIN.",
]
FOLLOW_UP_CODES = [1, 2, 3, 4, 5, 8]

FILL_COLORS = ["#00FF00"] + ["#FF0000"] * 5 + ["#FFFF00"] * 3
WIDTHS = [9, 12, 40, 75, 20]


def print_layout(sheet):
    """Letter landscape, the file's name at the top of each page, its number at the foot."""
    sheet.set_landscape()
    sheet.set_paper(1)
    sheet.set_header("&C&F")
    sheet.set_footer("&CPage &P of &N")


def write_line(sheet, row, line, fills):
    """One line's cells in `row`; gives its code, or 9 for none."""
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
    return code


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
    follow_up = {code: [] for code in FOLLOW_UP_CODES}
    row = 0
    with open(results_file, encoding="utf-8", newline=None) as lines:
        for row, line in enumerate(lines, start=1):
            line = line.rstrip("\n")
            code = write_line(sheet, row, line, fills)
            if code in follow_up:
                follow_up[code].append(line)
            counts[code] += 1
    for column, width in enumerate(WIDTHS[: len(headers)]):
        sheet.set_column(column, column, width)
    sheet.freeze_panes(1, 0)
    sheet.autofilter(0, 0, row, len(headers) - 1)
    print_layout(sheet)
    sheet.fit_to_pages(1, 0)
    sheet.repeat_rows(0)

    summary = book.add_worksheet("Summary")
    count = book.add_format({"num_format": "#,##0"})
    wrapped = book.add_format({"text_wrap": True, "valign": "top"})
    summary.write_string(0, 0, "File: " + results_file.rsplit("/", 1)[-1], header)
    summary.write_string(1, 0, "Converted: January 1, 2025")
    summary.write_string(2, 0, "Records: {:,}".format(row))
    for column, text in enumerate(["BULK TIN RESULT", "RECORDS", "SHARE", "WHAT TO DO"]):
        summary.write_string(4, column, text, header)
    labels = RESULT_TEXTS + ["No valid result code", "Total"]
    for k, label in enumerate(labels):
        records = counts[k] if k < 10 else row
        summary.write_string(k + 5, 0, label, fills[k] if k < 9 else None)
        summary.write_number(k + 5, 1, records, count)
        summary.write_number(k + 5, 2, records / row if row else 0, share)
        if k < 9:
            summary.write_string(k + 5, 3, ACTIONS[k], wrapped)
    for column, width in enumerate([75, 12, 9, 60]):
        summary.set_column(column, column, width)
    print_layout(summary)
    summary.fit_to_pages(1, 1)
    chart = book.add_chart({"type": "column"})
    chart.set_title({"name": "Records by result code"})
    chart.set_legend({"none": True})
    chart.add_series({
        "categories": ["Summary", 5, 0, 13, 0],
        "values": ["Summary", 5, 1, 13, 1],
        "points": [{"fill": {"color": color}, "border": {"color": "#808080", "width": 0.75}}
                   for color in FILL_COLORS],
        "data_labels": {"value": True, "num_format": "#,##0"},
    })
    chart.set_x_axis({"num_font": {"size": 8, "rotation": -45}})
    chart.set_y_axis({"num_format": "#,##0"})
    summary.insert_chart(17, 0, chart, {"x_scale": (156 * 7 + 20) / 480, "y_scale": 2.25})

    follow_up_sheet = book.add_worksheet("Follow-up")
    columns = headers + ["WHAT TO DO"]
    for column, text in enumerate(columns):
        follow_up_sheet.write_string(0, column, text, header)
    follow_up_row = 0
    for code in FOLLOW_UP_CODES:
        for line in follow_up[code]:
            follow_up_row += 1
            write_line(follow_up_sheet, follow_up_row, line, fills)
            follow_up_sheet.write_string(follow_up_row, len(headers), ACTIONS[code], wrapped)
    for column, width in enumerate(WIDTHS[: len(headers)] + [60]):
        follow_up_sheet.set_column(column, column, width)
    follow_up_sheet.freeze_panes(1, 0)
    follow_up_sheet.autofilter(0, 0, follow_up_row, len(columns) - 1)
    print_layout(follow_up_sheet)
    follow_up_sheet.fit_to_pages(1, 0)
    follow_up_sheet.repeat_rows(0)
    book.close()


if __name__ == "__main__":
    main()
