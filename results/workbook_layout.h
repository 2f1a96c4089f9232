// What the sheets of "Tin Match Results.xlsx" share: the styles of their
// cells, columns with their headings and widths, the fills of the result
// codes, and how every sheet prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/error.h"
#include "results_rows.h"
#include "xlsx_workbook.h"

namespace orrindale::results {

struct Column {
    std::string_view header;
    double width;  // in characters of the default font
};

// The width of a column of code meanings: the longest one whole.
double MeaningColumnWidth();

// The columns of the results sheet, ACCOUNT NUMBER last: it is there only
// when some line carries an account number.
inline constexpr std::size_t kAccountColumn = 4;
std::array<Column, kAccountColumn + 1> ResultColumns();

struct Styles {
    XlsxStyle header;  // bold
    XlsxStyle red;     // white on red
    XlsxStyle green;
    XlsxStyle yellow;
    XlsxStyle share;    // a number as "0.0%"
    XlsxStyle count;    // a number as "#,##0"
    XlsxStyle wrapped;  // long text on as many lines as it takes
    // Nothing but what all of them have: the top of the row. The default
    // cell format stands at its foot.
    XlsxStyle plain;

    XlsxStyle ForFill(ResultFill fill) const;
};

Expected<Styles> AddStyles(XlsxWorkbook& workbook);

// The colour of a fill; nothing for kNone.
std::optional<Rgb> FillColor(ResultFill fill);

// Writes the headings of `columns` into `row` of the current sheet, bold,
// from column A on.
Status WriteHeaders(XlsxWorkbook& workbook, const Styles& styles, std::span<const Column> columns,
                    std::uint32_t row = 0);

// Sets the widths of `columns`, from column A on.
Status SetWidths(XlsxWorkbook& workbook, std::span<const Column> columns);

// Writes `cells` into `row` of a sheet of ResultColumns(), ACCOUNT NUMBER
// among them when `withAccount`; the cells without a fill in `plain`.
Status WriteResultRow(XlsxWorkbook& workbook, const Styles& styles, std::uint32_t row,
                      const ResultRow& cells, bool withAccount, XlsxStyle plain = {});

// The width of a column of what to do, whose texts wrap.
inline constexpr double kActionWidth = 60;

// Sets the height of `row` so that `text`, wrapped in a column of `width`
// characters, shows whole: spreadsheet programs keep the default height of a
// row they read, however its text wraps. A text of one line leaves the row
// as it is.
Status FitRowToText(XlsxWorkbook& workbook, std::uint32_t row, std::string_view text,
                    double width = kActionWidth);

// How every sheet prints: on Letter paper in landscape, the workbook's
// file name at the top of each page and "Page N of M" at its foot.
PrintLayout PageLayout();

// Ends a sheet whose first row heads the columns A to `lastColumn` of the rows
// below it, to `lastRow` (from 0): the heading row kept in view with filter
// buttons, and printed at the top of every page, the columns shrunk to one
// page across when `fitWide`.
Status FinishTable(XlsxWorkbook& workbook, std::uint32_t lastRow, std::uint16_t lastColumn,
                   bool fitWide);

}  // namespace orrindale::results
