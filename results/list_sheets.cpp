// "Your List" and "Follow-up": the payer's rows with what became of each, and
// the records that need something done.
#include "list_sheets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/counts.h"
#include "base/file_error.h"

namespace orrindale::results {
namespace {

constexpr std::string_view kYourListSheetName = "Your List";
constexpr std::string_view kFollowUpSheetName = "Follow-up";
constexpr std::string_view kNotInYourList = "Not in your list";
constexpr std::string_view kNoAnswer = "No answer in this file";

// What to do about a row that has no answer of the service to go by.
constexpr std::string_view kNoAnswerAction =
    "Look for it in the results of the list's other parts.";
constexpr std::string_view kBadTypeAction =
    "Correct the TIN type (1 for an EIN, 2 for an SSN, 3 if not known) and check it again.";

// The headings of a list without its own: its fields by position.
constexpr std::array<std::string_view, 4> kPositionHeadings = {"TYPE", "TIN", "NAME",
                                                               "ACCOUNT NUMBER"};

// The columns after the list's own.
constexpr std::array<std::string_view, 3> kAddedHeadings = {"SENT AS", "RESULT", "WHAT TO DO"};
constexpr double kSentAsWidth = 40;

// A list's own columns are as wide as their longest text, within these.
constexpr double kNarrowest = 8;
constexpr double kWidest = 40;
// Wider than this in all, a sheet prints across more pages than one.
constexpr double kWidestOnOnePage = 250;

// A sheet row (from 0) as the user reads it (from 1, below the header).
std::string RowNumberText(std::size_t listRow) {
    return std::to_string(listRow + 2);
}

// What one row of a list sheet shows after the list's own cells: views of
// fixed texts, or of the OutcomeMaker's buffers until its next outcome.
struct Outcome {
    std::string_view sentAs;
    std::string_view result;
    ResultFill fill = ResultFill::kNone;
    std::string_view action;
};

// Makes the outcomes of rows, the texts that are not fixed made in buffers
// kept from row to row.
class OutcomeMaker {
public:
    explicit OutcomeMaker(const ListSheetSource& source) : m_source(source) {}

    Outcome OfRow(std::size_t row) {
        const review::RowFate fate = m_source.list.Fate(row);
        if (!fate.sent) {
            return NotSent(fate);
        }
        m_joined.assign(fate.type);
        m_joined += ';';
        m_joined += fate.tin;
        m_joined += ';';
        m_joined += fate.name;
        const std::string_view sentAs = ShownCellText(m_joined, m_sentAs);
        if (const std::optional<std::uint8_t> code = m_source.matcher.AnswerOf(row)) {
            return OfAnswer(sentAs, *code);
        }
        return {sentAs, kNoAnswer, ResultFill::kNone, kNoAnswerAction};
    }

    // A results line as it went out: "type;TIN;name", the text before its
    // third separator.
    Outcome OfLine(std::string_view line) {
        std::size_t third = std::string_view::npos;
        for (int k = 0; k < 3; ++k) {
            third = line.find(';', third + 1);
            if (third == std::string_view::npos) {
                break;
            }
        }
        const std::string_view sentAs = ShownCellText(line.substr(0, third), m_sentAs);
        const ResultRow cells = m_source.makeRow(line);
        return cells.code ? OfAnswer(sentAs, *cells.code) : Outcome{sentAs, {}, {}, {}};
    }

private:
    static Outcome OfAnswer(std::string_view sentAs, std::uint8_t code) {
        const ResultCodeMeaning& meaning = MeaningOfCode(code);
        return {sentAs, meaning.text, meaning.fill, meaning.action};
    }

    Outcome NotSent(const review::RowFate& fate) {
        std::string reason;
        const std::string_view reasonText = ShownCellText(fate.reason, reason);
        m_result = "Not sent: removed in step " + std::to_string(fate.removedInStep) + " (";
        m_result += reasonText;
        if (fate.sameTinAs) {
            const std::string earlier = RowNumberText(*fate.sameTinAs);
            m_result += " on row " + earlier + ")";
            m_action = "Nothing new: row " + earlier + " has the same TIN.";
            return {{}, m_result, ResultFill::kNone, m_action};
        }
        m_result += ")";
        // A TIN that is not nine digits, as with code 1.
        return {{},
                m_result,
                ResultFill::kNone,
                fate.removedInStep == 1 ? MeaningOfCode(1).action : kBadTypeAction};
    }

    const ListSheetSource& m_source;
    std::string m_joined;
    std::string m_sentAs;
    std::string m_result;
    std::string m_action;
};

// Writes the sheets of the list's rows, keeping track of how wide the
// list's own columns must be.
class ListSheetWriter {
public:
    ListSheetWriter(XlsxWorkbook& workbook, const Styles& styles, const ListSheetSource& source,
                    bool wrapActions)
        : m_workbook(workbook),
          m_styles(styles),
          m_source(source),
          m_ownColumns(std::max<std::size_t>(source.list.ColumnCount(), 1)),
          m_widths(m_ownColumns, kNarrowest),
          m_wrapActions(wrapActions),
          m_outcomes(source) {}

    Status Start(std::string_view sheetName) {
        if (Status started = m_workbook.StartSheet(sheetName); !started) {
            return started;
        }
        const std::vector<std::string>& headings = m_source.list.Headings();
        for (std::size_t column = 0; column < m_ownColumns; ++column) {
            std::string_view heading;
            if (!headings.empty()) {
                heading = column < headings.size() ? ShownCellText(headings[column], m_scratch)
                                                   : std::string_view();
            } else if (column < kPositionHeadings.size()) {
                heading = kPositionHeadings[column];
            }
            WidenColumn(column, heading);
            if (Status written = m_workbook.WriteText(0, Column(column), heading, m_styles.header);
                !written) {
                return written;
            }
        }
        for (std::size_t k = 0; k < kAddedHeadings.size(); ++k) {
            if (Status written = m_workbook.WriteText(0, Column(m_ownColumns + k),
                                                      kAddedHeadings[k], m_styles.header);
                !written) {
                return written;
            }
        }
        return Ok();
    }

    // Writes the list's row `row` into the sheet's next row.
    Status WriteListRow(std::size_t row) {
        const Outcome outcome = m_outcomes.OfRow(row);
        if (Status fitted = FitActions(outcome); !fitted) {
            return fitted;
        }
        m_source.list.Cells(row, m_cells);
        const std::size_t own = std::min(m_cells.size(), m_ownColumns);
        for (std::size_t column = 0; column < own; ++column) {
            const std::string_view text = ShownCellText(m_cells[column], m_scratch);
            WidenColumn(column, text);
            if (Status written = m_workbook.WriteText(m_row, Column(column), text, Plain());
                !written) {
                return written;
            }
        }
        return WriteOutcome(outcome);
    }

    // Writes a results line that matches no row of the list into the sheet's
    // next row: only the columns after the list's own.
    Status WriteLineNotInList(std::string_view line) {
        const Outcome outcome = m_outcomes.OfLine(line);
        if (Status fitted = FitActions(outcome); !fitted) {
            return fitted;
        }
        return WriteOutcome(outcome);
    }

    // Writes `text` in bold in the first column of the sheet's next row.
    Status WriteLabel(std::string_view text) {
        return m_workbook.WriteText(m_row++, 0, text, m_styles.header);
    }

    // The widths, the frozen header, the filter and the print settings.
    Status Finish() {
        double total = 0;
        for (std::size_t column = 0; column < m_ownColumns; ++column) {
            total += m_widths[column];
            if (Status set = m_workbook.SetColumnWidth(Column(column), m_widths[column]); !set) {
                return set;
            }
        }
        const std::array<double, 3> added = {kSentAsWidth, MeaningColumnWidth(), kActionWidth};
        for (std::size_t k = 0; k < added.size(); ++k) {
            total += added[k];
            if (Status set = m_workbook.SetColumnWidth(Column(m_ownColumns + k), added[k]); !set) {
                return set;
            }
        }
        return FinishTable(m_workbook, m_row - 1, Column(m_ownColumns + added.size() - 1),
                           total <= kWidestOnOnePage);
    }

private:
    static std::uint16_t Column(std::size_t column) { return static_cast<std::uint16_t>(column); }

    void WidenColumn(std::size_t column, std::string_view text) {
        // Characters, not bytes: UTF-8 continuation bytes take no room.
        const auto characters =
            static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }));
        m_widths[column] = std::clamp(characters + 1, m_widths[column], kWidest);
    }

    // The style of a cell without a fill: on a sheet whose actions wrap, at
    // the top of its row with them.
    XlsxStyle Plain() const { return m_wrapActions ? m_styles.plain : XlsxStyle{}; }

    // A sheet whose actions wrap gives each row the height its action takes.
    Status FitActions(const Outcome& outcome) {
        return m_wrapActions ? FitRowToText(m_workbook, m_row, outcome.action) : Ok();
    }

    Status WriteOutcome(const Outcome& outcome) {
        const std::uint32_t row = m_row++;
        Status written = m_workbook.WriteText(row, Column(m_ownColumns), outcome.sentAs, Plain());
        if (written) {
            written = m_workbook.WriteText(
                row, Column(m_ownColumns + 1), outcome.result,
                outcome.fill == ResultFill::kNone ? Plain() : m_styles.ForFill(outcome.fill));
        }
        if (written) {
            written = m_workbook.WriteText(row, Column(m_ownColumns + 2), outcome.action,
                                           m_wrapActions ? m_styles.wrapped : XlsxStyle{});
        }
        return written;
    }

    XlsxWorkbook& m_workbook;
    const Styles& m_styles;
    const ListSheetSource& m_source;
    std::size_t m_ownColumns;
    std::vector<double> m_widths;
    bool m_wrapActions;
    OutcomeMaker m_outcomes;
    std::uint32_t m_row = 1;
    std::vector<std::string_view> m_cells;
    std::string m_scratch;
};

Error SheetTooSmall(const std::filesystem::path& listFile, std::uint64_t rows) {
    return Error{ErrorCode::kTooLarge,
                 "The rows of " + Quoted(listFile) +
                     " and the results that match none of them "
                     "come to " +
                     WithThousands(rows) + ", more than the " + WithThousands(kMaxDataRows) +
                     " rows a worksheet holds below its header. Split the list into smaller "
                     "files, as its results came back, and convert each part's results with "
                     "its own part of the list."};
}

// The result codes whose records need something done, in order.
std::vector<std::uint8_t> FollowUpCodes() {
    std::vector<std::uint8_t> codes;
    for (std::uint8_t code = 0; code < kResultCodeCount; ++code) {
        if (MeaningOfCode(code).needsFollowUp) {
            codes.push_back(code);
        }
    }
    return codes;
}

}  // namespace

Status WriteYourListSheet(XlsxWorkbook& workbook, const Styles& styles,
                          const ListSheetSource& source, SheetProgress& progress) {
    const std::size_t rows = source.list.RowCount();
    const KeptLines& notInList = source.matcher.LinesNotInList();
    const std::uint64_t sheetRows = rows + (notInList.empty() ? 0 : notInList.size() + 1);
    if (sheetRows > kMaxDataRows) {
        return SheetTooSmall(source.listFile, sheetRows);
    }
    ListSheetWriter writer(workbook, styles, source, false);
    if (Status started = writer.Start(kYourListSheetName); !started) {
        return started;
    }
    for (std::size_t row = 0; row < rows; ++row) {
        if (Status written = writer.WriteListRow(row); !written) {
            return written;
        }
        if (!progress.Tick()) {
            return StoppedError();
        }
    }
    if (!notInList.empty()) {
        if (Status written = writer.WriteLabel(kNotInYourList); !written) {
            return written;
        }
        for (std::size_t k = 0; k < notInList.size(); ++k) {
            if (Status written = writer.WriteLineNotInList(notInList[k]); !written) {
                return written;
            }
        }
    }
    return writer.Finish();
}

Status WriteListFollowUpSheet(XlsxWorkbook& workbook, const Styles& styles,
                              const ListSheetSource& source, SheetProgress& progress) {
    ListSheetWriter writer(workbook, styles, source, true);
    if (Status started = writer.Start(kFollowUpSheetName); !started) {
        return started;
    }
    const KeptLines& notInList = source.matcher.LinesNotInList();
    for (const std::uint8_t code : FollowUpCodes()) {
        for (std::size_t row = 0; row < source.list.RowCount(); ++row) {
            if (source.matcher.AnswerOf(row) != code) {
                continue;
            }
            if (Status written = writer.WriteListRow(row); !written) {
                return written;
            }
            if (!progress.Tick()) {
                return StoppedError();
            }
        }
        for (std::size_t k = 0; k < notInList.size(); ++k) {
            if (source.makeRow(notInList[k]).code != code) {
                continue;
            }
            if (Status written = writer.WriteLineNotInList(notInList[k]); !written) {
                return written;
            }
            if (!progress.Tick()) {
                return StoppedError();
            }
        }
    }
    return writer.Finish();
}

Status WriteFollowUpSheet(XlsxWorkbook& workbook, const Styles& styles,
                          const std::array<KeptLines, kResultCodeCount>& linesByCode,
                          bool withAccount, RowMaker makeRow, SheetProgress& progress) {
    if (Status started = workbook.StartSheet(kFollowUpSheetName); !started) {
        return started;
    }
    const auto resultColumns = ResultColumns();
    const std::size_t columnCount = withAccount ? resultColumns.size() : kAccountColumn;
    std::vector<Column> columns(resultColumns.begin(),
                                resultColumns.begin() + static_cast<std::ptrdiff_t>(columnCount));
    columns.push_back({"WHAT TO DO", kActionWidth});
    const auto actionColumn = static_cast<std::uint16_t>(columnCount);
    if (Status written = WriteHeaders(workbook, styles, columns); !written) {
        return written;
    }
    std::uint32_t row = 0;
    for (const std::uint8_t code : FollowUpCodes()) {
        const KeptLines& lines = linesByCode[code];
        for (std::size_t k = 0; k < lines.size(); ++k) {
            ++row;
            const ResultRow cells = makeRow(lines[k]);
            Status written = FitRowToText(workbook, row, MeaningOfCode(code).action);
            if (written) {
                written = WriteResultRow(workbook, styles, row, cells, withAccount, styles.plain);
            }
            if (written) {
                written = workbook.WriteText(row, actionColumn, MeaningOfCode(code).action,
                                             styles.wrapped);
            }
            if (!written) {
                return written;
            }
            if (!progress.Tick()) {
                return StoppedError();
            }
        }
    }
    if (Status set = SetWidths(workbook, columns); !set) {
        return set;
    }
    return FinishTable(workbook, row, actionColumn, true);
}

}  // namespace orrindale::results
