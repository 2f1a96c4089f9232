// Separator detection and the field-by-field reading of comma- and
// tab-separated records.
#include "user_input/delimited_reader.h"

#include <array>
#include <utility>
#include "record_start.h"

namespace orrindale {

namespace {

// The order decides which separator ForeignSeparator names when a line holds several: with
// semicolon as its own, a line with both a comma and a tab gives the comma.
constexpr std::array<ListSeparator, 3> kSeparators = {ListSeparator::kSemicolon,
                                                      ListSeparator::kComma, ListSeparator::kTab};

}  // namespace

bool SeparatorsFound::Holds(ListSeparator separator) const {
    switch (separator) {
        case ListSeparator::kSemicolon:
            return semicolon;
        case ListSeparator::kComma:
            return comma;
        case ListSeparator::kTab:
            return tab;
    }
    // Reached only by a value that is none of the three enumerators.
    return false;
}

// Each quote flips the state, so a doubled quote flips it twice and changes nothing. In "A;B",C
// only the comma is found. A quote left open hides the rest of the line.
SeparatorsFound FindSeparatorsOutsideQuotes(std::string_view line) {
    SeparatorsFound found;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            found.semicolon = found.semicolon || c == ';';
            found.comma = found.comma || c == ',';
            found.tab = found.tab || c == '\t';
        }
    }
    return found;
}

// A semicolon wins over all else, even in a line with more commas.
ListSeparator DetectListSeparator(std::string_view firstLine) {
    const SeparatorsFound found = FindSeparatorsOutsideQuotes(firstLine);
    if (found.semicolon) {
        return ListSeparator::kSemicolon;
    }
    // Excel's tab-separated saves leave a comma in a name unquoted
    // ("ACME SUPPLY, INC."), so a tab outweighs commas.
    if (found.tab) {
        return ListSeparator::kTab;
    }
    // A line without any separator counts as semicolon-separated.
    return found.comma ? ListSeparator::kComma : ListSeparator::kSemicolon;
}

// An empty line is blank too, and so is a line of nothing but tabs, even in a tab-separated list.
bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\v\f") == std::string_view::npos;
}

// Counts each line it reads, blank ones included, so a count that starts at 0 ends as the 1-based
// number of the line returned.
bool ReadFirstLineThatIsNotBlank(TextFileReader& reader, std::string& line,
                                 std::uint64_t& lineNumber) {
    while (reader.ReadLine(line)) {
        ++lineNumber;
        if (!IsBlankLine(line)) {
            return true;
        }
    }
    return false;
}

// A line that holds its own separator is never reported, whatever else it contains.
std::optional<ListSeparator> ForeignSeparator(const SeparatorsFound& found, ListSeparator own) {
    if (found.Holds(own)) {
        return std::nullopt;
    }
    for (const ListSeparator other : kSeparators) {
        if (other != own && found.Holds(other)) {
            return other;
        }
    }
    return std::nullopt;
}

// The first line comes in already read, with its number. The reader of the lines is kept by
// reference and must outlive this object. The cast needs each enumerator to have its separator
// character as its value.
DelimitedRecordReader::DelimitedRecordReader(TextFileReader& lines, ListSeparator separator,
                                             std::string firstLine, std::uint64_t firstLineNumber)
    : m_lines(lines),
      m_separator(static_cast<char>(separator)),
      m_line(std::move(firstLine)),
      m_lineNumber(firstLineNumber) {}

bool DelimitedRecordReader::NextLine() {
    if (!m_lines.ReadLine(m_line)) {
        return false;
    }
    // Counted only after a successful read, so at the end the number stays that of the last line.
    ++m_lineNumber;
    return true;
}

void DelimitedRecordReader::NoteForeignSeparatorOfRecord(std::string_view unquotedText) {
    // Quotes here are text: only a field that starts with one is quoted.
    SeparatorsFound found;
    found.semicolon = unquotedText.find(';') != std::string_view::npos;
    found.comma = unquotedText.find(',') != std::string_view::npos;
    found.tab = unquotedText.find('\t') != std::string_view::npos;
    m_foreignSeparator = ForeignSeparator(found, static_cast<ListSeparator>(m_separator));
}

// A null field is a column past those the caller asked for; its text is dropped and doesn't count
// towards the limit.
bool DelimitedRecordReader::Append(std::string* field, std::string_view text) {
    if (field == nullptr) {
        return true;
    }
    // Subtracting can't wrap, because m_recordBytes never passes the maximum, whereas adding the
    // sizes could overflow. With a maximum of 10 and 8 used, 3 more bytes are refused and none of
    // them is appended.
    if (text.size() > m_maxRecordBytes - m_recordBytes) {
        m_recordTooLong = true;
        return false;
    }
    m_recordBytes += text.size();
    field->append(text);
    return true;
}

bool DelimitedRecordReader::StartRecord(std::span<std::string> fields) {
    for (std::string& field : fields) {
        field.clear();
    }
    m_foreignSeparator.reset();
    // Any of these ends the reading for good: the position is then inside a broken record, and
    // later calls return false too.
    if (m_recordTooLong || m_unclosedQuoteLine || m_runOnQuote) {
        return false;
    }
    // Empty lines between records are no records, as in any list.
    if (!m_linePending || m_line.empty()) {
        // Only lines of no characters are skipped; a line of spaces is read as a record.
        do {
            if (!NextLine()) {
                return false;
            }
        } while (m_line.empty());
    }
    m_linePending = false;
    m_recordBytes = 0;
    return true;
}

bool DelimitedRecordReader::ContinueQuotedField(std::uint64_t openedOn) {
    if (!NextLine()) {
        // Lines can run out because the file ended or because reading failed. Only the first is
        // blamed on the open quote.
        if (!m_lines.Failure() && !m_lines.LineTooLong()) {
            m_unclosedQuoteLine = openedOn;
        }
        return false;
    }
    // A line that looks like a new record means that the quote was never closed. Stopping here
    // keeps the following records from being swallowed into one field.
    if (StartsLikeARecord(m_line, static_cast<ListSeparator>(m_separator))) {
        m_runOnQuote = RunOn{openedOn, m_lineNumber};
        return false;
    }
    return true;
}

// Starts with at on the opening quote and leaves it just behind the closing one, perhaps on a
// later line.
bool DelimitedRecordReader::ReadQuotedText(std::string* field, std::size_t& at) {
    const std::uint64_t openedOn = m_lineNumber;
    ++at;
    for (;;) {
        // Taken anew each round, because reading on replaces m_line and would leave an older view
        // dangling. For the same reason the rest of the line is appended before the next one is
        // read.
        const std::string_view line = m_line;
        const std::size_t quote = line.find('"', at);
        if (quote == std::string_view::npos) {
            // The field goes on past the line break, which becomes a space.
            if (!Append(field, line.substr(at)) || !Append(field, " ") ||
                !ContinueQuotedField(openedOn)) {
                return false;
            }
            at = 0;
            continue;
        }
        if (!Append(field, line.substr(at, quote - at))) {
            return false;
        }
        at = quote + 1;
        // A doubled quote stands for one quote in the text: "A ""B""" gives A "B".
        if (at < line.size() && line[at] == '"') {
            if (!Append(field, "\"")) {
                return false;
            }
            ++at;
            continue;
        }
        return true;
    }
}

bool DelimitedRecordReader::ReadRecord(std::span<std::string> fields) {
    if (!StartRecord(fields)) {
        return false;
    }
    std::size_t at = 0;
    for (std::size_t index = 0;; ++index) {
        // Surplus columns are still read through, so the record ends at the right line; columns
        // that are absent leave their fields empty.
        std::string* field = index < fields.size() ? &fields[index] : nullptr;
        if (at < m_line.size() && m_line[at] == '"' && !ReadQuotedText(field, at)) {
            return false;
        }
        // An unquoted field, or what follows a closing quote: text up to the
        // next separator.
        const std::string_view line = m_line;
        const std::size_t separator = line.find(m_separator, at);
        const std::size_t end = separator == std::string_view::npos ? line.size() : separator;
        if (!Append(field, line.substr(at, end - at))) {
            return false;
        }
        if (separator == std::string_view::npos) {
            // The whole record was one field, so the list may use another separator than the one
            // expected.
            if (index == 0) {
                NoteForeignSeparatorOfRecord(line.substr(at));
            }
            return true;
        }
        // After a trailing separator this equals the size of the line, and the next round reads
        // one last empty field.
        at = separator + 1;
    }
}

}  // namespace orrindale
