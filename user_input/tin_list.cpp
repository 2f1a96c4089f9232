// The list read in any of its forms, into its fields.
#include "user_input/tin_list.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_error.h"
#include "platform/platform.h"
#include "semicolon_list.h"
#include "user_input/text_reader.h"
#include "user_input/workbook_reader.h"

namespace orrindale {
namespace {

Error TooLargeError(const std::filesystem::path& path) {
    return {ErrorCode::kTooLarge,
            Quoted(path) +
                " holds more text than one review can take. Split the list into smaller files."};
}

bool IsLargerThanAReviewTakes(const std::filesystem::path& path) {
    // A file we can't look at is left for the read to report.
    const std::optional<std::uint64_t> size = platform::FileSizeOf(path);
    return size && *size > FieldBytes::kMaxBytes;
}

// The cells that the first row is searched for column headings in: a
// payer's export may hold many columns before the TIN.
constexpr std::size_t kHeadingCells = 256;

std::string_view CellAt(std::span<const std::string> cells, std::size_t index) {
    return index < cells.size() ? std::string_view(cells[index]) : std::string_view();
}

// Turns the rows of a spreadsheet (comma- or tab-separated, or a workbook's
// sheet) into records: a first row of headings is skipped, and says which
// cells hold the fields.
class RowRecords {
public:
    explicit RowRecords(TinList& list) : m_layout(list.layout), m_fields(*list.fields) {}

    // How many cells of each row after the first hold a field.
    std::size_t CellsWanted() const {
        const std::optional<ListColumns>& columns = m_layout.columns;
        if (!columns) {
            return 4;
        }
        std::size_t last = std::max(columns->tin.index, columns->name.index);
        for (const auto& column : {columns->type, columns->account}) {
            last = column ? std::max(last, column->index) : last;
        }
        return last + 1;
    }

    // Appends the record of one row; false when the table is full.
    bool Take(std::span<std::string> cells) {
        if (std::exchange(m_first, false)) {
            HeadingRow heading = ReadHeadingRow(cells);
            if (heading.isHeadings) {
                m_layout.headingSkipped = true;
                m_layout.columns = std::move(heading.columns);
                return true;
            }
        }
        std::string_view type;
        std::string_view tin;
        std::string_view name;
        std::size_t account = 3;
        if (const std::optional<ListColumns>& columns = m_layout.columns) {
            tin = CellAt(cells, columns->tin.index);
            name = CellAt(cells, columns->name.index);
            type = columns->type ? CellAt(cells, columns->type->index) : TypeFromTinForm(tin);
            account = columns->account ? columns->account->index : cells.size();
        } else {
            type = CellAt(cells, 0);
            tin = CellAt(cells, 1);
            name = CellAt(cells, 2);
        }
        // The ready file is semicolon-separated. A semicolon in a name is
        // left for step 4 to remove and report; account numbers, which no
        // step reads, lose theirs as in a semicolon list.
        std::string_view accountText;
        if (account < cells.size()) {
            std::erase(cells[account], ';');
            accountText = cells[account];
        }
        if (!m_fields.Append(type, tin, name, accountText)) {
            return false;
        }
        ++m_layout.totalRows;
        return true;
    }

private:
    ListLayout& m_layout;
    ListFields& m_fields;
    bool m_first = true;
};

// Reads the records of a comma- or tab-separated list, the first of them
// starting on `firstLine` (line `lineNumber` of the file).
Status ReadDelimitedRecords(const std::filesystem::path& path, TextFileReader& reader,
                            std::string firstLine, std::uint64_t lineNumber,
                            std::size_t maxRecordBytes, TinList& list, ProgressMeter* meter) {
    DelimitedRecordReader records(reader, list.layout.separator, std::move(firstLine), lineNumber);
    records.LimitRecordLength(maxRecordBytes);
    RowRecords rows(list);
    std::vector<std::string> fields(kHeadingCells);
    bool first = true;
    while (records.ReadRecord(fields)) {
        const std::size_t position = list.fields->size();
        if (!rows.Take(fields)) {
            return TooLargeError(path);
        }
        if (std::exchange(first, false)) {
            fields.resize(rows.CellsWanted());
        }
        // A heading row adds no record, and its separators are no finding.
        if (list.fields->size() > position) {
            if (const std::optional<ListSeparator> other = records.ForeignSeparatorOfRecord()) {
                list.layout.foreignSeparatorLines.push_back({position, *other});
            }
        }
        if (meter != nullptr && !meter->Tick(reader.BytesRead())) {
            return StoppedError();
        }
    }
    if (reader.Failure()) {
        return *reader.Failure();
    }
    if (reader.LineTooLong() || records.RecordTooLong()) {
        return TooLargeError(path);
    }
    if (const std::optional<std::uint64_t> line = records.UnclosedQuoteLine()) {
        return ReadError(path, "the quoted field that opens on line " + std::to_string(*line) +
                                   " never closes. A field in quotes must end in a quote, and a "
                                   "quote inside it is written twice (\"\")");
    }
    if (const std::optional<DelimitedRecordReader::RunOn> runOn = records.RunOnQuote()) {
        const std::string opened = std::to_string(runOn->openedOn);
        return ReadError(path, "the quoted field that opens on line " + opened +
                                   " runs on into line " + std::to_string(runOn->recordLine) +
                                   ", which looks like a record of its own. Check the quotes on "
                                   "line " +
                                   opened);
    }
    return Ok();
}

// A workbook's rows, from its first sheet, measured in the bytes of the
// sheet's XML: the workbook's size says nothing of how much is to come.
Expected<TinList> ReadWorkbookList(const std::filesystem::path& path, ProgressMeter* meter) {
    if (meter != nullptr && !meter->Enter(JobPhase::kReadingList)) {
        return StoppedError();
    }
    TinList list;
    RowRecords rows(list);
    bool full = false;
    bool stopped = false;
    std::uint64_t sheetBytes = 0;
    const auto progress = [&](std::uint64_t done, std::uint64_t total) {
        if (meter != nullptr && sheetBytes == 0) {
            stopped = !meter->Enter(JobPhase::kReadingList, total);
        }
        sheetBytes = done;
    };
    Expected<std::string> sheet = ReadFirstSheet(
        path,
        [&](std::span<std::string> cells) {
            full = !rows.Take(cells);
            stopped = stopped || (!full && meter != nullptr && !meter->Tick(sheetBytes));
            return !full && !stopped;
        },
        progress);
    if (stopped) {
        return StoppedError();
    }
    if (!sheet) {
        return sheet.error();
    }
    if (full) {
        return TooLargeError(path);
    }
    list.layout.sheetName = std::move(*sheet);
    return list;
}

}  // namespace

Expected<TinList> ReadTinList(const std::filesystem::path& path, std::size_t maxLineBytes,
                              ProgressMeter* meter) {
    // A file larger than the lists can hold is refused from its size alone,
    // before a long read that could only end in the same refusal.
    if (IsLargerThanAReviewTakes(path)) {
        return TooLargeError(path);
    }
    const Expected<ListFileKind> kind = SniffListFile(path);
    if (!kind) {
        return kind.error();
    }
    switch (*kind) {
        case ListFileKind::kText:
            break;
        case ListFileKind::kWorkbook:
            return ReadWorkbookList(path, meter);
        default:
            return UnreadableListError(path, *kind);
    }
    Expected<TextFileReader> reader = TextFileReader::Open(path);
    if (!reader) {
        return reader.error();
    }
    if (meter != nullptr &&
        !meter->Enter(JobPhase::kReadingList, reader->RegularFileSize().value_or(0))) {
        return StoppedError();
    }
    // No record can hold more than the lists do: a longer line (one endless
    // line from a device, say) ends the read before it takes all the memory.
    reader->LimitLineLength(maxLineBytes);

    TinList list;
    std::string line;
    std::uint64_t lineNumber = 0;
    const bool anyLine = ReadFirstLineThatIsNotBlank(*reader, line, lineNumber);
    list.layout.separator = anyLine ? DetectListSeparator(line) : ListSeparator::kSemicolon;
    if (list.layout.separator != ListSeparator::kSemicolon) {
        if (Status read = ReadDelimitedRecords(path, *reader, std::move(line), lineNumber,
                                               maxLineBytes, list, meter);
            !read) {
            return read.error();
        }
        return list;
    }

    if (reader->Failure()) {
        return *reader->Failure();
    }
    if (reader->LineTooLong()) {
        return TooLargeError(path);
    }
    switch (anyLine ? ReadSemicolonRecords(*reader, line, maxLineBytes, list, meter)
                    : SemicolonListEnd::kRead) {
        case SemicolonListEnd::kRead:
            return list;
        case SemicolonListEnd::kTooLarge:
            return TooLargeError(path);
        case SemicolonListEnd::kStopped:
            return StoppedError();
        case SemicolonListEnd::kFailed:
            break;
    }
    return *reader->Failure();
}

}  // namespace orrindale
