// The Summary: a few lines on what was converted, the table of result codes,
// the table of the list's rows, and the chart below them.
#include "summary_sheet.h"

#include <array>
#include <vector>

#include "base/counts.h"
#include "base/file_error.h"

namespace orrindale::results {
namespace {

constexpr std::string_view kSummarySheetName = "Summary";
constexpr std::string_view kChartTitle = "Records by result code";

std::array<Column, 4> SummaryColumns() {
    return {{
        {"BULK TIN RESULT", MeaningColumnWidth()},
        {"RECORDS", 12},
        {"SHARE", 9},
        {"WHAT TO DO", kActionWidth},
    }};
}

// The chart spans the table's width below it: 480 pixels wide by default, a
// character of the default font 7 pixels and each column 5 more.
constexpr double kChartPixels = 480;
constexpr double kCharacterPixels = 7;
constexpr double kColumnPixels = 5;
constexpr double kChartHeightScale = 2.25;

// One row of a table of counts: its label (on the fill of its result), its
// count, its share, and what to do.
struct CountRow {
    std::string_view label;
    ResultFill fill = ResultFill::kNone;
    std::uint64_t count = 0;
    std::optional<double> share;
    std::string_view action;
};

double ShareOf(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

class SummaryWriter {
public:
    SummaryWriter(XlsxWorkbook& workbook, const Styles& styles)
        : m_workbook(workbook), m_styles(styles) {}

    Status Line(const std::string& text, bool bold = false) {
        return m_workbook.WriteText(m_row++, 0, text, bold ? m_styles.header : m_styles.plain);
    }

    Status Headers(std::span<const Column> columns) {
        return WriteHeaders(m_workbook, m_styles, columns, m_row++);
    }

    Status Count(const CountRow& count) {
        const std::uint32_t row = m_row++;
        Status written = FitRowToText(m_workbook, row, count.action);
        if (written) {
            written = m_workbook.WriteText(
                row, 0, count.label,
                count.fill == ResultFill::kNone ? m_styles.plain : m_styles.ForFill(count.fill));
        }
        if (written) {
            written =
                m_workbook.WriteNumber(row, 1, static_cast<double>(count.count), m_styles.count);
        }
        if (written && count.share) {
            written = m_workbook.WriteNumber(row, 2, *count.share, m_styles.share);
        }
        if (written) {
            written = m_workbook.WriteText(row, 3, count.action, m_styles.wrapped);
        }
        return written;
    }

    void Skip() { ++m_row; }
    std::uint32_t Row() const { return m_row; }

private:
    XlsxWorkbook& m_workbook;
    const Styles& m_styles;
    std::uint32_t m_row = 0;
};

// The table of the nine codes, the lines without one and the total; gives
// the fills of the codes' columns in the chart.
Status WriteCodeTable(SummaryWriter& writer, const ResultTally& tally, std::vector<Rgb>& colors) {
    for (const SummaryRow& summary : MakeSummaryRows(tally)) {
        if (Status written = writer.Count(
                {summary.label, summary.fill, summary.records, summary.share, summary.action});
            !written) {
            return written;
        }
        if (const std::optional<Rgb> color = FillColor(summary.fill)) {
            colors.push_back(*color);
        }
    }
    return Ok();
}

// The table of the list's rows as they came out.
Status WriteListTable(SummaryWriter& writer, const ListMatch& list) {
    const std::array<Column, 4> columns = {{
        {"YOUR LIST", 0},
        {"ROWS", 0},
        {"SHARE", 0},
        {"WHAT TO DO", 0},
    }};
    if (Status written = writer.Headers(columns); !written) {
        return written;
    }
    const std::array<CountRow, 5> rows = {{
        {"Rows matched to a result", ResultFill::kNone, list.matched,
         ShareOf(list.matched, list.rows), "See the result of each row on the sheet Your List."},
        {"Rows not sent: removed by the review", ResultFill::kNone, list.notSent,
         ShareOf(list.notSent, list.rows),
         "Correct them in your list as the sheet Your List says, and check them again."},
        {"Rows sent, without an answer in this file", ResultFill::kNone, list.withoutAnswer,
         ShareOf(list.withoutAnswer, list.rows),
         "Look for them in the results of the list's other parts."},
        {"Total", ResultFill::kNone, list.rows, ShareOf(list.rows, list.rows), ""},
        {"Results not in your list", ResultFill::kNone, list.linesNotInList, std::nullopt,
         "Check that the list is the one that was reviewed for these results."},
    }};
    for (const CountRow& row : rows) {
        if (Status written = writer.Count(row); !written) {
            return written;
        }
    }
    return Ok();
}

}  // namespace

std::string ConversionDate(const std::tm& date) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const auto month = static_cast<std::size_t>(date.tm_mon) % kMonths.size();
    return std::string(kMonths[month]) + " " + std::to_string(date.tm_mday) + ", " +
           std::to_string(date.tm_year + 1900);
}

Status WriteSummarySheet(XlsxWorkbook& workbook, const Styles& styles, const SummaryFacts& facts) {
    if (Status started = workbook.StartSheet(kSummarySheetName); !started) {
        return started;
    }
    SummaryWriter writer(workbook, styles);
    std::vector<std::string> lines = {
        "File: " + facts.resultsName,
        "Converted: " + facts.date,
        "Records: " + WithThousands(facts.tally.Total()),
    };
    if (facts.list) {
        lines.push_back("Your list: " + PathText(facts.list->listFile.filename()));
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (Status written = writer.Line(lines[k], k == 0); !written) {
            return written;
        }
    }
    writer.Skip();
    const std::array<Column, 4> columns = SummaryColumns();
    if (Status written = writer.Headers(columns); !written) {
        return written;
    }
    const std::uint32_t firstCode = writer.Row();
    std::vector<Rgb> colors;
    if (Status written = WriteCodeTable(writer, facts.tally, colors); !written) {
        return written;
    }
    if (facts.list) {
        writer.Skip();
        if (Status written = WriteListTable(writer, *facts.list); !written) {
            return written;
        }
    }
    if (Status set = SetWidths(workbook, columns); !set) {
        return set;
    }
    double tablePixels = 0;
    for (const Column& column : columns) {
        tablePixels += column.width * kCharacterPixels + kColumnPixels;
    }
    const std::uint32_t lastCode = firstCode + static_cast<std::uint32_t>(kResultCodeCount) - 1;
    // The labels are the codes' meanings, long texts that read best slanted in
    // a small font below a chart tall enough to leave its columns room.
    if (Status added = workbook.AddColumnChart({
            .title = std::string(kChartTitle),
            .labels = {firstCode, 0, lastCode, 0},
            .values = {firstCode, 1, lastCode, 1},
            .fillColors = std::move(colors),
            .labelRotation = -45,
            .labelPoints = 8,
            .valuesOnColumns = true,
            .valueFormat = "#,##0",
            .widthScale = tablePixels / kChartPixels,
            .heightScale = kChartHeightScale,
            .row = writer.Row() + 1,
            .column = 0,
        });
        !added) {
        return added;
    }
    // Table and chart on one page.
    PrintLayout layout = PageLayout();
    layout.pagesWide = 1;
    layout.pagesTall = 1;
    return workbook.SetPrintLayout(layout);
}

}  // namespace orrindale::results
