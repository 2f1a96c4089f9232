// Reading the service's results file and writing "Tin Match Results.xlsx" beside it.
#include "results/convert_results.h"

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/commit_journal.h"
#include "common/counts.h"
#include "common/file_error.h"
#include "common/folder.h"
#include "common/folder_lock.h"
#include "common/text_reader.h"
#include "conversion.h"
#include "result_lines.h"
#include "results_rows.h"
#include "xlsx_workbook.h"

namespace orrindale::results {
namespace {

constexpr std::string_view kSheetName = "TIN Matching Results";
constexpr std::string_view kSummarySheetName = "Summary";

struct Column {
    std::string_view header;
    double width;  // in characters of the default font
};

// Column E is there only when some line carries an account number.
constexpr std::array<Column, 5> kColumns = {{
    {"TYPE", 9},  // "UNKNOWN" whole
    {"TIN", 12},
    {"NAME", 50},
    {"BULK TIN RESULT", 55},
    {"ACCOUNT NUMBER", 20},
}};
constexpr std::uint16_t kAccountColumn = 4;

constexpr std::array<Column, 3> kSummaryColumns = {{
    {"BULK TIN RESULT", 75},  // the longest code meaning whole
    {"RECORDS", 10},
    {"SHARE", 9},
}};
constexpr std::string_view kChartTitle = "Records by result code";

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

std::optional<Rgb> FillColor(ResultFill fill) {
    return PickForFill<Rgb>(fill, {kBrightGreen, kRed, kYellow});
}

struct Styles {
    XlsxStyle header;
    XlsxStyle red;
    XlsxStyle green;
    XlsxStyle yellow;
    XlsxStyle share;

    XlsxStyle ForFill(ResultFill fill) const {
        return PickForFill<XlsxStyle>(fill, {green, red, yellow}).value_or(XlsxStyle{});
    }
};

Expected<Styles> AddStyles(XlsxWorkbook& workbook) {
    const std::array<CellStyle, 5> wanted = {{
        {.bold = true, .fontColor = std::nullopt, .fillColor = std::nullopt, .numberFormat = ""},
        {.bold = false, .fontColor = kWhite, .fillColor = kRed, .numberFormat = ""},
        {.bold = false, .fontColor = std::nullopt, .fillColor = kBrightGreen, .numberFormat = ""},
        {.bold = false, .fontColor = std::nullopt, .fillColor = kYellow, .numberFormat = ""},
        {.bold = false,
         .fontColor = std::nullopt,
         .fillColor = std::nullopt,
         .numberFormat = "0.0%"},
    }};
    std::array<XlsxStyle, 5> made;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        Expected<XlsxStyle> style = workbook.AddStyle(wanted[k]);
        if (!style) {
            return style.error();
        }
        made[k] = *style;
    }
    return Styles{made[0], made[1], made[2], made[3], made[4]};
}

Error TooLarge(const std::filesystem::path& resultsFile, std::uint64_t lines) {
    return Error{ErrorCode::kTooLarge,
                 Quoted(resultsFile) + " has " + WithThousands(lines) + " lines, more than the " +
                     WithThousands(kMaxDataRows) +
                     " rows a worksheet holds below its header. Split it into smaller files "
                     "and convert each one."};
}

Status WriteHeaders(XlsxWorkbook& workbook, const Styles& styles, std::span<const Column> columns) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (Status written = workbook.WriteText(0, static_cast<std::uint16_t>(column),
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

Status WriteRow(XlsxWorkbook& workbook, const Styles& styles, std::uint32_t row,
                const ResultRow& cells) {
    Status written = workbook.WriteText(row, 0, cells.typeWord);
    if (written) {
        written = workbook.WriteText(row, 1, cells.tin);
    }
    if (written) {
        written = workbook.WriteText(row, 2, cells.name);
    }
    if (written) {
        written = workbook.WriteText(row, 3, cells.resultText, styles.ForFill(cells.fill));
    }
    if (written) {
        written = workbook.WriteText(row, kAccountColumn, cells.account);
    }
    return written;
}

// Filters on every column, the header row kept in view, and pages that print
// across one sheet of paper with the header on each.
Status FinishResultsSheet(XlsxWorkbook& workbook, std::uint32_t rows, std::size_t columnCount) {
    if (Status set = SetWidths(workbook, std::span(kColumns).first(columnCount)); !set) {
        return set;
    }
    workbook.FreezeTopRow();
    const auto lastColumn = static_cast<std::uint16_t>(columnCount - 1);
    if (Status set = workbook.SetAutoFilter({0, 0, rows, lastColumn}); !set) {
        return set;
    }
    return workbook.SetPrintLayout({.landscape = true, .pagesWide = 1, .repeatedTopRows = 1});
}

// The Summary: the lines counted by result code, their shares, and a chart of
// the nine codes beside the table.
Status WriteSummarySheet(XlsxWorkbook& workbook, const Styles& styles, const ResultTally& tally) {
    if (Status started = workbook.StartSheet(kSummarySheetName); !started) {
        return started;
    }
    if (Status written = WriteHeaders(workbook, styles, kSummaryColumns); !written) {
        return written;
    }
    std::uint32_t row = 0;
    std::vector<Rgb> columnColors;
    for (const SummaryRow& summary : MakeSummaryRows(tally)) {
        ++row;
        Status written = workbook.WriteText(row, 0, summary.label, styles.ForFill(summary.fill));
        if (written) {
            written = workbook.WriteNumber(row, 1, static_cast<double>(summary.records));
        }
        if (written) {
            written = workbook.WriteNumber(row, 2, summary.share, styles.share);
        }
        if (!written) {
            return written;
        }
        if (const std::optional<Rgb> color = FillColor(summary.fill)) {
            columnColors.push_back(*color);
        }
    }
    if (Status set = SetWidths(workbook, kSummaryColumns); !set) {
        return set;
    }
    const auto lastCode = static_cast<std::uint32_t>(kResultCodeCount);
    // The labels are the codes' meanings, long texts that read best slanted in
    // a small font below a chart tall enough to leave its columns room.
    return workbook.AddColumnChart({
        .title = std::string(kChartTitle),
        .labels = {1, 0, lastCode, 0},
        .values = {1, 1, lastCode, 1},
        .fillColors = std::move(columnColors),
        .labelRotation = -45,
        .labelPoints = 8,
        .valuesOnColumns = true,
        .widthScale = 1.5,
        .heightScale = 2.25,
        .row = 0,
        .column = static_cast<std::uint16_t>(kSummaryColumns.size() + 1),
    });
}

// Lines whose code says the TIN and name matched the IRS records: 0, and 6
// to 8 (matched after the service looked further).
std::uint64_t MatchedLines(const ResultTally& tally) {
    return tally.byCode[0] + tally.byCode[6] + tally.byCode[7] + tally.byCode[8];
}

// The folder that the workbook of `resultsFile` goes in, once the results
// file is known to be none of the outputs.
Expected<std::filesystem::path> OutputFolderOf(const std::filesystem::path& resultsFile) {
    if (resultsFile.empty()) {
        return NoFileChosen();
    }
    Expected<std::filesystem::path> folder = FolderOfPath(resultsFile);
    if (!folder) {
        return folder.error();
    }
    // The commit would replace a results file that is the workbook itself.
    if (Status checked = CheckInputAndOutputs(resultsFile, *folder, "convert", "results file",
                                              [](std::string_view name) {
                                                  return InCaseOf(name, kWorkbookFileName) ==
                                                         kWorkbookFileName;
                                              });
        !checked) {
        return checked.error();
    }
    return folder;
}

// What the phases of one conversion share: the results file and its lines,
// and what the conversion has found so far.
struct Conversion {
    const std::filesystem::path& resultsFile;
    ResultLines& lines;
    RowMaker makeRow;
    ProgressMeter& meter;
    ConversionOutcome& outcome;
};

// The header row comes first but depends on every line (is there an account
// number anywhere?), so the file is read through before any row is written.
Status SurveyLines(const Conversion& conversion) {
    ResultLines& lines = conversion.lines;
    if (Status surveyed = lines.Survey(conversion.makeRow, &conversion.meter); !surveyed) {
        return surveyed;
    }
    if (lines.Count() > kMaxDataRows) {
        return TooLarge(conversion.resultsFile, lines.Count());
    }
    // Checked before a workbook is begun, so that a wrong file chosen never
    // takes the place of a good workbook.
    if (!lines.AnyResultCode()) {
        return Error{ErrorCode::kNothingToWrite, NoResultCodeMessage(conversion.resultsFile) + " " +
                                                     std::string(kNothingWritten)};
    }
    return lines.Rewind();
}

// One row a line, each counted in `tally` and the outcome.
Status WriteResultRows(XlsxWorkbook& workbook, const Styles& styles, const Conversion& conversion,
                       ResultTally& tally) {
    ConversionOutcome& outcome = conversion.outcome;
    std::string line;
    while (conversion.lines.ReadLine(line)) {
        if (outcome.rows == kMaxDataRows) {
            // The file grew since it was surveyed.
            std::uint64_t count = outcome.rows + 1;
            while (conversion.lines.ReadLine(line)) {
                ++count;
            }
            return TooLarge(conversion.resultsFile, count);
        }
        ++outcome.rows;
        const auto row = static_cast<std::uint32_t>(outcome.rows);
        const ResultRow cells = conversion.makeRow(line);
        if (Status written = WriteRow(workbook, styles, row, cells); !written) {
            return written;
        }
        tally.Add(cells);
        if (cells.code) {
            ++outcome.rowsWithResultCode;
        }
        if (!conversion.meter.Tick(outcome.rows)) {
            return StoppedError();
        }
    }
    if (conversion.lines.Failure()) {
        return *conversion.lines.Failure();
    }
    return Ok();
}

// The results sheet and the Summary, into a workbook already created.
Status WriteSheets(XlsxWorkbook& workbook, const Conversion& conversion) {
    Expected<Styles> styles = AddStyles(workbook);
    if (!styles) {
        return styles.error();
    }
    const std::size_t columnCount =
        conversion.lines.AnyAccountNumber() ? kColumns.size() : kAccountColumn;
    if (Status written = WriteHeaders(workbook, *styles, std::span(kColumns).first(columnCount));
        !written) {
        return written;
    }
    if (!conversion.meter.Enter(JobPhase::kWritingWorkbook, conversion.lines.Count())) {
        return StoppedError();
    }
    ResultTally tally;
    if (Status written = WriteResultRows(workbook, *styles, conversion, tally); !written) {
        return written;
    }
    const auto rows = static_cast<std::uint32_t>(conversion.outcome.rows);
    if (Status finished = FinishResultsSheet(workbook, rows, columnCount); !finished) {
        return finished;
    }
    if (Status written = WriteSummarySheet(workbook, *styles, tally); !written) {
        return written;
    }
    conversion.outcome.matched = MatchedLines(tally);
    return Ok();
}

// Writes the whole workbook into `output` and closes it.
Status WriteWorkbook(const TemporaryFile& output, const std::filesystem::path& folder,
                     const Conversion& conversion) {
    Expected<XlsxWorkbook> workbook = XlsxWorkbook::Create({
        .file = output.Path(),
        .scratchFolder = folder,
        .shownAs = conversion.outcome.workbookFile,
        .sheetName = std::string(kSheetName),
    });
    if (!workbook) {
        return workbook.error();
    }
    if (Status written = WriteSheets(*workbook, conversion); !written) {
        return written;
    }
    if (!conversion.meter.Enter(JobPhase::kCheckingWorkbook)) {
        return StoppedError();
    }
    return workbook->Close();
}

// Puts the finished workbook in place of the earlier one.
Status CommitWorkbook(TemporaryFile& output, const std::filesystem::path& folder,
                      ProgressMeter& meter, ConversionOutcome& outcome) {
    // The workbook goes in while no other job is putting files in this folder.
    const HeldFileWatch heldFiles = meter.HeldFiles();
    Expected<FolderLock> lock = AcquireForCommit(folder, meter, heldFiles);
    if (!lock) {
        return lock.error();
    }
    outcome.finishedInterruptedCommit = lock->FinishedInterruptedCommit();
    RemoveStaleTemporaryFiles(folder);
    if (Status committed = output.Commit(heldFiles); !committed) {
        return AfterFinishedCommit(committed.error(), outcome.finishedInterruptedCommit);
    }
    return Ok();
}

Expected<ConversionOutcome> Convert(const std::filesystem::path& resultsFile, RowMaker makeRow,
                                    const JobControl& control) {
    Expected<std::filesystem::path> folder = OutputFolderOf(resultsFile);
    if (!folder) {
        return folder.error();
    }
    ConversionOutcome outcome;
    outcome.workbookFile = *folder / kWorkbookFileName;
    // The file is opened before anything is written, so that a file that
    // can't be read leaves no trace.
    Expected<ResultLines> lines = ResultLines::Open(resultsFile, outcome.workbookFile);
    if (!lines) {
        return lines.error();
    }
    // The library writes the new workbook by name into the temporary file,
    // which replaces the earlier workbook only once it is complete.
    Expected<TemporaryFile> output = TemporaryFile::CreateBeside(outcome.workbookFile);
    if (!output) {
        return output.error();
    }
    output->CloseStream();
    ProgressMeter meter(control);
    const Conversion conversion{resultsFile, *lines, makeRow, meter, outcome};
    if (Status surveyed = SurveyLines(conversion); !surveyed) {
        return surveyed.error();
    }
    if (Status written = WriteWorkbook(*output, *folder, conversion); !written) {
        return written.error();
    }
    if (Status committed = CommitWorkbook(*output, *folder, meter, outcome); !committed) {
        return committed.error();
    }
    return outcome;
}

}  // namespace

std::string NoResultCodeMessage(const std::filesystem::path& resultsFile) {
    return "No line of " + Quoted(resultsFile) +
           " carries a result code from 0 to 8. Is it the results file that the service sent "
           "back?";
}

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           RowMaker makeRow, const JobControl& control) {
    // Memory can run out on any line; whatever was begun is thrown away as
    // the stack unwinds, so nothing is written.
    try {
        return Convert(resultsFile, makeRow, control);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryError("convert", resultsFile);
    }
}

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile) {
    return ConvertResults(resultsFile, MakeResultRow);
}

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           const JobControl& control) {
    return ConvertResults(resultsFile, MakeResultRow, control);
}

}  // namespace orrindale::results
