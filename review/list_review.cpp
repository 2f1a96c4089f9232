// The review of a list in memory, row for row: the list read as the review
// reads it and again for its own cells, the steps run with a report of each
// in memory, and the report's findings taken back to the rows they removed.
#include "review/list_review.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <utility>

#include "base/file_error.h"
#include "platform/platform.h"
#include "review_records.h"
#include "steps.h"
#include "user_input/delimited_reader.h"
#include "user_input/fields.h"
#include "user_input/text_reader.h"
#include "user_input/workbook_reader.h"

namespace orrindale::review {
namespace {

// The most cells of a row that are kept: as many as the review searches a
// heading row for.
constexpr std::size_t kMaxOwnCells = 256;

// The rows' own cells, back to back in one buffer: each cell its length as a
// base-128 number, then its bytes. A list of a million rows takes little more
// than its file.
class OwnRows {
public:
    void Add(std::span<const std::string> cells) {
        std::size_t count = cells.size();
        while (count > 0 && cells[count - 1].empty()) {
            --count;
        }
        m_starts.push_back(m_bytes.size());
        for (std::size_t k = 0; k < count; ++k) {
            AddCell(cells[k]);
        }
        m_widest = std::max(m_widest, count);
    }

    void Add(std::span<const std::string_view> cells) {
        m_starts.push_back(m_bytes.size());
        for (const std::string_view cell : cells) {
            AddCell(cell);
        }
        m_widest = std::max(m_widest, cells.size());
    }

    std::size_t size() const { return m_starts.size(); }
    std::size_t Widest() const { return m_widest; }

    void Cells(std::size_t row, std::vector<std::string_view>& cells) const {
        cells.clear();
        const std::size_t end = row + 1 < m_starts.size() ? m_starts[row + 1] : m_bytes.size();
        for (std::size_t at = m_starts[row]; at < end;) {
            std::size_t length = 0;
            for (int shift = 0;; shift += 7) {
                const auto byte = static_cast<unsigned char>(m_bytes[at++]);
                length |= static_cast<std::size_t>(byte & 0x7F) << shift;
                if ((byte & 0x80) == 0) {
                    break;
                }
            }
            cells.push_back(std::string_view(m_bytes).substr(at, length));
            at += length;
        }
    }

private:
    void AddCell(std::string_view cell) {
        for (std::size_t length = cell.size();; length >>= 7) {
            const auto low = static_cast<char>(length & 0x7F);
            if (length < 0x80) {
                m_bytes += low;
                break;
            }
            m_bytes += static_cast<char>(low | 0x80);
        }
        m_bytes.append(cell);
    }

    std::string m_bytes;
    std::vector<std::size_t> m_starts;
    std::size_t m_widest = 0;
};

// A row that step `step` removed, with the reason its report gives.
struct Removal {
    std::size_t row = 0;  // of the list, from 0
    int step = 0;
    std::string reason;
    std::optional<std::size_t> sameTinAs;
};

constexpr std::uint32_t kNotSent = UINT32_MAX;

}  // namespace

struct ReviewedList::Data {
    InputList input;  // its table holds the records that are sent, in order
    OwnRows rows;
    std::vector<std::string> headings;
    // Per row of the list: its position in input.table, or kNotSent.
    std::vector<std::uint32_t> sentPosition;
    std::vector<Removal> removals;  // in ascending order of row
};

ReviewedList::ReviewedList(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
ReviewedList::ReviewedList(ReviewedList&&) noexcept = default;
ReviewedList& ReviewedList::operator=(ReviewedList&&) noexcept = default;
ReviewedList::~ReviewedList() = default;

std::size_t ReviewedList::RowCount() const {
    return m_data->sentPosition.size();
}

std::size_t ReviewedList::SentCount() const {
    return m_data->input.table.size();
}

std::size_t ReviewedList::ColumnCount() const {
    return std::max(m_data->rows.Widest(), m_data->headings.size());
}

const std::vector<std::string>& ReviewedList::Headings() const {
    return m_data->headings;
}

void ReviewedList::Cells(std::size_t row, std::vector<std::string_view>& cells) const {
    m_data->rows.Cells(row, cells);
}

RowFate ReviewedList::Fate(std::size_t row) const {
    RowFate fate;
    if (const std::uint32_t position = m_data->sentPosition[row]; position != kNotSent) {
        const ReviewTable& table = m_data->input.table;
        fate.sent = true;
        fate.type = table.types[position];
        fate.tin = table.tins[position];
        fate.name = table.names[position];
        fate.account = table.accounts[position];
        return fate;
    }
    const std::vector<Removal>& removals = m_data->removals;
    const auto removal = std::lower_bound(
        removals.begin(), removals.end(), row,
        [](const Removal& earlier, std::size_t wanted) { return earlier.row < wanted; });
    if (removal != removals.end() && removal->row == row) {
        fate.removedInStep = removal->step;
        fate.reason = removal->reason;
        fate.sameTinAs = removal->sameTinAs;
    }
    return fate;
}

namespace {

Error ChangedError(const std::filesystem::path& list) {
    return ReadError(list,
                     "it changed while it was read. Wait until the program that writes it is done, "
                     "then try again");
}

// Splits a semicolon line at its first three semicolons, the first looked for
// after the type (a semicolon in the first place is the type, as the review
// reads it).
std::vector<std::string_view> SplitOwnCells(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    std::size_t from = std::min<std::size_t>(1, line.size());
    while (cells.size() < 3) {
        const std::size_t separator = line.find(';', from);
        if (separator == std::string_view::npos) {
            break;
        }
        cells.push_back(line.substr(start, separator - start));
        start = separator + 1;
        from = start;
    }
    cells.push_back(line.substr(start));
    return cells;
}

// Reads the rows of the list again, keeping every cell, and checks them
// against the records the review read: as many, with the same TINs.
class OwnRowReader {
public:
    OwnRowReader(const std::filesystem::path& list, ReviewedList::Data& data, ProgressMeter* meter)
        : m_list(list), m_data(data), m_meter(meter) {}

    Status Read() {
        const Expected<ListFileKind> kind = SniffListFile(m_list);
        if (!kind) {
            return kind.error();
        }
        Status read = *kind == ListFileKind::kWorkbook ? ReadWorkbook() : ReadText();
        if (!read) {
            return read;
        }
        if (m_failed || m_data.rows.size() != m_data.input.table.size()) {
            return ChangedError(m_list);
        }
        return Ok();
    }

private:
    bool Stopped() const { return m_meter != nullptr && m_meter->StopRequested(); }

    // A spreadsheet's row: the heading row, or a row whose TIN cell is the
    // record's.
    bool TakeCells(std::span<const std::string> cells) {
        if (std::exchange(m_first, false) && m_data.input.layout.headingSkipped) {
            m_data.headings.assign(cells.begin(), cells.end());
            while (!m_data.headings.empty() && m_data.headings.back().empty()) {
                m_data.headings.pop_back();
            }
            return true;
        }
        const std::optional<ListColumns>& columns = m_data.input.layout.columns;
        const std::size_t tinColumn = columns ? columns->tin.index : 1;
        const std::string_view tin =
            tinColumn < cells.size() ? std::string_view(cells[tinColumn]) : std::string_view();
        return Check(tin, [&] { m_data.rows.Add(cells); });
    }

    template <typename AddRow>
    bool Check(std::string_view tin, AddRow addRow) {
        const std::size_t row = m_data.rows.size();
        if (row >= m_data.input.table.size() || m_data.input.table.tins[row] != tin) {
            m_failed = true;
            return false;
        }
        addRow();
        return true;
    }

    Status ReadWorkbook() {
        Expected<std::string> sheet = ReadFirstSheet(m_list, [&](std::span<std::string> cells) {
            return TakeCells(cells.first(std::min(cells.size(), kMaxOwnCells))) && !Stopped();
        });
        if (Stopped()) {
            return StoppedError();
        }
        return sheet ? Ok() : Status(sheet.error());
    }

    Status ReadText() {
        Expected<TextFileReader> reader = TextFileReader::Open(m_list);
        if (!reader) {
            return reader.error();
        }
        std::string line;
        std::uint64_t lineNumber = 0;
        const bool anyLine = ReadFirstLineThatIsNotBlank(*reader, line, lineNumber);
        if (m_data.input.layout.separator == ListSeparator::kSemicolon) {
            ReadSemicolonLines(*reader, anyLine, line);
        } else if (anyLine) {
            ReadDelimited(*reader, std::move(line), lineNumber);
        }
        if (Stopped()) {
            return StoppedError();
        }
        if (reader->Failure()) {
            return *reader->Failure();
        }
        return Ok();
    }

    void ReadSemicolonLines(TextFileReader& reader, bool anyLine, std::string& line) {
        std::string scratch;
        for (bool more = anyLine; more && !m_failed; more = reader.ReadLine(line)) {
            if (line.empty()) {
                continue;
            }
            const std::vector<std::string_view> cells = SplitOwnCells(line);
            Check(SplitInputLine(line, scratch).tin, [&] { m_data.rows.Add(cells); });
            if ((m_data.rows.size() & 0xFFF) == 0 && Stopped()) {
                return;
            }
        }
    }

    void ReadDelimited(TextFileReader& reader, std::string firstLine, std::uint64_t lineNumber) {
        DelimitedRecordReader records(reader, m_data.input.layout.separator, std::move(firstLine),
                                      lineNumber);
        std::vector<std::string> fields(kMaxOwnCells);
        bool first = true;
        while (records.ReadRecord(fields)) {
            if (!TakeCells(fields)) {
                return;
            }
            if (std::exchange(first, false)) {
                // The first row says how wide the list is.
                std::size_t width = fields.size();
                while (width > 4 && fields[width - 1].empty()) {
                    --width;
                }
                fields.resize(width);
            }
            if ((m_data.rows.size() & 0xFFF) == 0 && Stopped()) {
                return;
            }
        }
    }

    const std::filesystem::path& m_list;
    ReviewedList::Data& m_data;
    ProgressMeter* m_meter;
    bool m_first = true;
    bool m_failed = false;
};

// What a line of a step's report says of one record: "Line N - FINDING"
// (a finding, which may quote the record's fields) or "Line N removed..."
// (the record was removed; nothing of the record in it).
struct ReportLine {
    std::size_t position = 0;
    bool removed = false;
    std::string_view text;  // the finding after the dash, or what follows "removed"
};

std::optional<ReportLine> ReadReportLine(std::string_view line) {
    static constexpr std::string_view kLine = "Line ";
    static constexpr std::string_view kDash = " - ";
    static constexpr std::string_view kRemoved = " removed.";
    if (!line.starts_with(kLine)) {
        return std::nullopt;
    }
    ReportLine read;
    const char* digits = line.data() + kLine.size();
    const auto [end, failure] = std::from_chars(digits, line.data() + line.size(), read.position);
    std::string_view rest(end, static_cast<std::size_t>(line.data() + line.size() - end));
    if (failure != std::errc() || end == digits) {
        return std::nullopt;
    }
    if (rest.starts_with(kDash)) {
        read.text = rest.substr(kDash.size());
        return read;
    }
    if (rest.starts_with(kRemoved)) {
        read.removed = true;
        read.text = rest.substr(kRemoved.size());
        return read;
    }
    return std::nullopt;
}

// The first sentence of `text`, without its full stop.
std::string_view FirstSentence(std::string_view text) {
    text = text.substr(0, text.find(". "));
    if (text.ends_with('.')) {
        text.remove_suffix(1);
    }
    return text;
}

// The records that one step removed, read from its section of the report.
// Which ones comes from the lines that name no field of a record (steps 1
// and 3: "Line N removed."; step 2: "... on line N. Line N is removed."),
// since a field may hold a line break; the reason from the record's finding
// that says why: step 1's that ends in "Record deleted.", step 3's "Type
// is ...". A field cut by a line break leaves the step's general reason.
class RemovalFindings {
public:
    explicit RemovalFindings(int step) : m_step(step) {}

    void Take(std::string_view block) {
        for (std::size_t at = 0; at < block.size();) {
            std::size_t end = block.find("\r\n", at);
            if (end == std::string_view::npos) {
                end = block.size();
            }
            TakeLine(block.substr(at, end - at));
            at = end + 2;
        }
    }

    // The removed records in ascending order of position, each with its
    // reason; nothing when a position is named twice.
    std::optional<std::vector<Removal>> Removals() {
        std::sort(m_removals.begin(), m_removals.end(),
                  [](const Removal& a, const Removal& b) { return a.row < b.row; });
        for (std::size_t k = 0; k < m_removals.size(); ++k) {
            if (k > 0 && m_removals[k - 1].row == m_removals[k].row) {
                return std::nullopt;
            }
            const auto reason = std::lower_bound(
                m_reasons.begin(), m_reasons.end(), m_removals[k].row,
                [](const auto& entry, std::size_t wanted) { return entry.first < wanted; });
            if (reason != m_reasons.end() && reason->first == m_removals[k].row) {
                m_removals[k].reason = reason->second;
            }
        }
        return std::move(m_removals);
    }

private:
    void TakeLine(std::string_view line) {
        const std::optional<ReportLine> read = ReadReportLine(line);
        if (!read) {
            return;
        }
        if (m_step == 2) {
            TakeDuplicate(*read);
        } else if (read->removed) {
            std::string_view general = read->text;
            general.remove_prefix(std::min(general.find_first_not_of(' '), general.size()));
            general = m_step == 1 ? FirstSentence(general) : "Type is not 1, 2 or 3";
            m_removals.push_back({read->position, m_step, std::string(general), std::nullopt});
        } else if (m_step == 1 && read->text.ends_with(" Record deleted.")) {
            AddReason(read->position, FirstSentence(read->text));
        } else if (m_step == 3 && read->text.starts_with("Type is ") &&
                   read->text.ends_with(", which is incorrect.")) {
            AddReason(read->position, read->text.substr(0, read->text.size() - 1));
        }
    }

    // "Identical TIN shows up again on line N. Line N is removed."
    void TakeDuplicate(const ReportLine& read) {
        static constexpr std::string_view kAgain = "Identical TIN shows up again on line ";
        if (read.removed || !read.text.starts_with(kAgain)) {
            return;
        }
        std::size_t later = 0;
        const char* digits = read.text.data() + kAgain.size();
        if (std::from_chars(digits, read.text.data() + read.text.size(), later).ec == std::errc()) {
            m_removals.push_back({later, m_step, "Identical TIN", read.position});
        }
    }

    void AddReason(std::size_t position, std::string_view reason) {
        // Findings come in ascending order of position.
        if (m_reasons.empty() || m_reasons.back().first < position) {
            m_reasons.emplace_back(position, std::string(reason));
        }
    }

    int m_step;
    std::vector<Removal> m_removals;
    std::vector<std::pair<std::size_t, std::string>> m_reasons;
};

// Runs the five steps that decide what is sent, and takes each removal back to
// the row of the list it came from. False when a step's report names other
// records than it removed.
bool RunSteps(ReviewedList::Data& data) {
    ReviewTable& table = data.input.table;
    // The row of the list at each position of the table.
    std::vector<std::uint32_t> rowAt(table.size());
    for (std::size_t k = 0; k < rowAt.size(); ++k) {
        rowAt[k] = static_cast<std::uint32_t>(k);
    }
    TinCounters counters;
    const std::array<std::function<void(Report&)>, 5> steps = {
        [&](Report& report) { CheckTins(table, report, counters); },
        [&](Report& report) { RemoveDuplicateTins(table, report); },
        [&](Report& report) { CheckTinTypes(table, report); },
        [&](Report& report) { CleanNames(table, report); },
        [&](Report& report) { TrimNames(table, report); },
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const int step = static_cast<int>(k) + 1;
        const std::size_t before = table.size();
        RemovalFindings findings(step);
        Report report([&findings](std::string_view block) { findings.Take(block); });
        steps[k](report);
        report.Flush();
        if (table.size() == before) {
            continue;
        }
        std::optional<std::vector<Removal>> found = findings.Removals();
        if (!found || before - table.size() != found->size()) {
            return false;
        }
        std::vector<Removal>& removals = *found;
        std::vector<std::uint32_t> kept;
        kept.reserve(table.size());
        std::size_t next = 0;
        for (std::size_t position = 0; position < before; ++position) {
            if (next < removals.size() && removals[next].row == position) {
                removals[next].row = rowAt[position];
                if (removals[next].sameTinAs) {
                    removals[next].sameTinAs = rowAt[*removals[next].sameTinAs];
                }
                ++next;
            } else {
                kept.push_back(rowAt[position]);
            }
        }
        if (next != removals.size()) {
            return false;
        }
        rowAt = std::move(kept);
        std::move(removals.begin(), removals.end(), std::back_inserter(data.removals));
    }
    std::sort(data.removals.begin(), data.removals.end(),
              [](const Removal& a, const Removal& b) { return a.row < b.row; });
    for (std::size_t position = 0; position < rowAt.size(); ++position) {
        data.sentPosition[rowAt[position]] = static_cast<std::uint32_t>(position);
    }
    return true;
}

}  // namespace

Expected<ReviewedList> ReviewListInMemory(const std::filesystem::path& list, ProgressMeter* meter) {
    // The list is read twice, for the review and for its own cells: a pipe or
    // a device would give its text only once.
    const std::filesystem::file_type type = platform::TypeOf(list);
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::directory) {
        return ReadError(
            list,
            "a list read from a pipe or a device can't be matched row for row. Save it "
            "as a file first");
    }
    Expected<TinList> records = ReadTinList(list, FieldBytes::kMaxBytes, meter);
    if (!records) {
        return records.error();
    }
    auto data = std::make_unique<ReviewedList::Data>();
    data->input = InputList(std::move(*records));
    if (Status read = OwnRowReader(list, *data, meter).Read(); !read) {
        return read.error();
    }
    data->sentPosition.assign(data->input.table.size(), kNotSent);
    if (!RunSteps(*data)) {
        return ReadError(list, "the review's findings could not be taken back to its rows");
    }
    return ReviewedList(std::move(data));
}

}  // namespace orrindale::review
