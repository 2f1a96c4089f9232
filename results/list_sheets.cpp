// "Your List" and "Follow-up": the payer's rows with what became of each, and
// the records that need something done.
#include "list_sheets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/file_error.h"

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
constexpr double kActionWidth = 60;

// A list's own columns are as wide as their longest text, within these.
constexpr double kNarrowest = 8;
constexpr double kWidest = 40;
// Wider than this in all, a sheet prints across more pages than one.
constexpr double kWidestOnOnePage = 250;

// A sheet row (from 0) as the user reads it (from 1, below the header).
std::string RowNumberText(std::size_t listRow) {
    return std::to_string(listRow + 2);
}

std::string ShownText(std::string_view text) {
    return CellText(ToUtf8(text));
}

// What one row of a list sheet shows after the list's own cells.
struct Outcome {
    std::string sentAs;
    std::string result;
    ResultFill fill = ResultFill::kNone;
    std::string action;
};

Outcome OutcomeOfAnswer(std::string sentAs, std::uint8_t code) {
    const ResultCodeMeaning& meaning = MeaningOfCode(code);
    return {std::move(sentAs), std::string(meaning.text), meaning.fill,
            std::string(meaning.action)};
}

Outcome OutcomeOfRow(const ListSheetSource& source, std::size_t row) {
    const review::RowFate fate = source.list.Fate(row);
    if (!fate.sent) {
        std::string reason(fate.reason);
        std::string action;
        if (fate.sameTinAs) {
            reason += " on row " + RowNumberText(*fate.sameTinAs);
            action = "Nothing new: row " + RowNumberText(*fate.sameTinAs) + " has the same TIN.";
        } else if (fate.removedInStep == 1) {
            // The TIN is not nine digits, as with code 1.
            action = MeaningOfCode(1).action;
        } else {
            action = kBadTypeAction;
        }
        return {"",
                "Not sent: removed in step " + std::to_string(fate.removedInStep) + " (" +
                    ShownText(reason) + ")",
                ResultFill::kNone, std::move(action)};
    }
    std::string sentAs = ShownText(std::string(fate.type) + ";" + std::string(fate.tin) + ";" +
                                   std::string(fate.name));
    if (const std::optional<std::uint8_t> code = source.matcher.AnswerOf(row)) {
        return OutcomeOfAnswer(std::move(sentAs), *code);
    }
    return {std::move(sentAs), std::string(kNoAnswer), ResultFill::kNone,
            std::string(kNoAnswerAction)};
}

// A results line as it went out: "type;TIN;name", the text before its third
// separator.
std::string SentAsOfLine(std::string_view line) {
    std::size_t third = std::string_view::npos;
    for (int k = 0; k < 3; ++k) {
        third = line.find(';', third + 1);
        if (third == std::string_view::npos) {
            break;
        }
    }
    return ShownText(line.substr(0, third));
}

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
          m_wrapActions(wrapActions) {}

    Status Start(std::string_view sheetName) {
        if (Status started = m_workbook.StartSheet(sheetName); !started) {
            return started;
        }
        const std::vector<std::string>& headings = m_source.list.Headings();
        for (std::size_t column = 0; column < m_ownColumns; ++column) {
            std::string heading;
            if (!headings.empty()) {
                heading = column < headings.size() ? ShownText(headings[column]) : "";
            } else if (column < kPositionHeadings.size()) {
                heading = kPositionHeadings[column];
            }
            Widen(column, heading);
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
        m_source.list.Cells(row, m_cells);
        const std::size_t own = std::min(m_cells.size(), m_ownColumns);
        for (std::size_t column = 0; column < own; ++column) {
            const std::string text = ShownText(m_cells[column]);
            Widen(column, text);
            if (Status written = m_workbook.WriteText(m_row, Column(column), text); !written) {
                return written;
            }
        }
        return WriteOutcome(OutcomeOfRow(m_source, row));
    }

    // Writes a results line that matches no row of the list into the sheet's
    // next row: only the columns after the list's own.
    Status WriteLineNotInList(std::string_view line) {
        const ResultRow cells = m_source.makeRow(line);
        return WriteOutcome(cells.code ? OutcomeOfAnswer(SentAsOfLine(ToUtf8(line)), *cells.code)
                                       : Outcome{SentAsOfLine(ToUtf8(line)), "", {}, ""});
    }

    // Writes `text` in bold in the first column of the sheet's next row.
    Status WriteLabel(std::string_view text) {
        return m_workbook.WriteText(m_row++, 0, text, m_styles.header);
    }

    std::uint32_t NextRow() const { return m_row; }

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

    void Widen(std::size_t column, std::string_view text) {
        // Characters, not bytes: UTF-8 continuation bytes take no room.
        const auto characters =
            static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }));
        m_widths[column] = std::clamp(characters + 1, m_widths[column], kWidest);
    }

    Status WriteOutcome(const Outcome& outcome) {
        const std::uint32_t row = m_row++;
        Status written = m_workbook.WriteText(row, Column(m_ownColumns), outcome.sentAs);
        if (written) {
            written = m_workbook.WriteText(row, Column(m_ownColumns + 1), outcome.result,
                                           m_styles.ForFill(outcome.fill));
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
    std::uint32_t m_row = 1;
    std::vector<std::string_view> m_cells;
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
            Status written = WriteResultRow(workbook, styles, row, cells, withAccount);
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
