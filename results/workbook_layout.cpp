// The styles, columns and print settings that the workbook's sheets share.
#include "workbook_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orrindale::results {
namespace {

constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBrightGreen = 0x00FF00;
constexpr Rgb kYellow = 0xFFFF00;

// The value of `values` (one per coloured fill: green, red, yellow) that
// goes with `fill`; nothing for a line without a fill.
template <typename T>
std::optional<T> PickForFill(ResultFill fill, const std::array<T, 3>& values) {
    switch (fill) {
        case ResultFill::kGreen:
            return values[0];
        case ResultFill::kRed:
            return values[1];
        case ResultFill::kYellow:
            return values[2];
        case ResultFill::kNone:
            break;
    }
    return std::nullopt;
}

}  // namespace

double MeaningColumnWidth() {
    std::size_t longest = 0;
    for (std::uint8_t code = 0; code < kResultCodeCount; ++code) {
        longest = std::max(longest, MeaningOfCode(code).text.size());
    }
    return static_cast<double>(longest);
}

std::array<Column, kAccountColumn + 1> ResultColumns() {
    return {{
        {"TYPE", 9},  // "UNKNOWN" whole
        {"TIN", 12},
        {"NAME", 40},  // the most that the service matches
        {"BULK TIN RESULT", MeaningColumnWidth()},
        {"ACCOUNT NUMBER", 20},
    }};
}

XlsxStyle Styles::ForFill(ResultFill fill) const {
    return PickForFill<XlsxStyle>(fill, {green, red, yellow}).value_or(XlsxStyle{});
}

std::optional<Rgb> FillColor(ResultFill fill) {
    return PickForFill<Rgb>(fill, {kBrightGreen, kRed, kYellow});
}

Expected<Styles> AddStyles(XlsxWorkbook& workbook) {
    // Every cell stands at the top of its row, so that a row made taller by
    // a text that wraps still reads as one line across.
    const auto style = [](bool bold, std::optional<Rgb> fontColor, std::optional<Rgb> fillColor,
                          std::string numberFormat, bool wrap) {
        return CellStyle{bold, fontColor, fillColor, std::move(numberFormat), wrap, true};
    };
    const std::array<CellStyle, 8> wanted = {
        style(true, {}, {}, "", false),
        style(false, kWhite, kRed, "", false),
        style(false, {}, kBrightGreen, "", false),
        style(false, {}, kYellow, "", false),
        style(false, {}, {}, "0.0%", false),
        style(false, {}, {}, "#,##0", false),
        style(false, {}, {}, "", true),
        style(false, {}, {}, "", false),
    };
    std::array<XlsxStyle, 8> made;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        Expected<XlsxStyle> added = workbook.AddStyle(wanted[k]);
        if (!added) {
            return added.error();
        }
        made[k] = *added;
    }
    return Styles{made[0], made[1], made[2], made[3], made[4], made[5], made[6], made[7]};
}

Status WriteHeaders(XlsxWorkbook& workbook, const Styles& styles, std::span<const Column> columns,
                    std::uint32_t row) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (Status written = workbook.WriteText(row, static_cast<std::uint16_t>(column),
                                                columns[column].header, styles.header);
            !written) {
            return written;
        }
    }
    return Ok();
}

Status SetWidths(XlsxWorkbook& workbook, std::span<const Column> columns) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (Status set =
                workbook.SetColumnWidth(static_cast<std::uint16_t>(column), columns[column].width);
            !set) {
            return set;
        }
    }
    return Ok();
}

Status WriteResultRow(XlsxWorkbook& workbook, const Styles& styles, std::uint32_t row,
                      const ResultRow& cells, bool withAccount, XlsxStyle plain) {
    Status written = workbook.WriteText(row, 0, cells.typeWord, plain);
    if (written) {
        written = workbook.WriteText(row, 1, cells.tin, plain);
    }
    if (written) {
        written = workbook.WriteText(row, 2, cells.name, plain);
    }
    if (written) {
        written = workbook.WriteText(row, 3, cells.resultText, styles.ForFill(cells.fill));
    }
    if (written && withAccount) {
        written = workbook.WriteText(row, kAccountColumn, cells.account, plain);
    }
    return written;
}

Status FitRowToText(XlsxWorkbook& workbook, std::uint32_t row, std::string_view text,
                    double width) {
    // The default row holds one line of the default font, 15 points tall. A
    // column holds a fifth more letters than its width counts digits, the
    // widest; the guess errs on the tall side, which only leaves room.
    constexpr double kLinePoints = 15;
    constexpr double kLettersPerDigit = 1.2;
    const auto characters = static_cast<double>(text.size());
    const double lines = std::ceil(characters / (width * kLettersPerDigit));
    if (lines <= 1) {
        return Ok();
    }
    return workbook.SetRowHeight(row, lines * kLinePoints);
}

PrintLayout PageLayout() {
    return {
        .landscape = true,
        .letterPaper = true,
        .pagesWide = 0,
        .pagesTall = 0,
        .repeatedTopRows = 0,
        .header = "&C&F",
        .footer = "&CPage &P of &N",
    };
}

Status FinishTable(XlsxWorkbook& workbook, std::uint32_t lastRow, std::uint16_t lastColumn,
                   bool fitWide) {
    workbook.FreezeTopRow();
    if (Status set = workbook.SetAutoFilter({0, 0, lastRow, lastColumn}); !set) {
        return set;
    }
    PrintLayout layout = PageLayout();
    layout.pagesWide = fitWide ? 1 : 0;
    layout.repeatedTopRows = 1;
    return workbook.SetPrintLayout(layout);
}

}  // namespace orrindale::results
