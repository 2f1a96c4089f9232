// Separator detection and the field-by-field reading of comma- and
// tab-separated records.
#include "common/delimited_reader.h"

#include <utility>

namespace orrindale {

ListSeparator DetectListSeparator(std::string_view firstLine) {
    if (firstLine.find(';') != std::string_view::npos) {
        return ListSeparator::kSemicolon;
    }
    // Excel quotes a name that holds a comma in its tab-separated saves too
    // ("SMITH, JOHN"): such commas say nothing about the separator.
    bool quoted = false;
    bool commaInQuotes = false;
    bool tab = false;
    for (const char c : firstLine) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',') {
            if (!quoted) {
                return ListSeparator::kComma;
            }
            commaInQuotes = true;
        } else if (c == '\t') {
            tab = true;
        }
    }
    if (tab) {
        return ListSeparator::kTab;
    }
    return commaInQuotes ? ListSeparator::kComma : ListSeparator::kSemicolon;
}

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
    ++m_lineNumber;
    return true;
}

bool DelimitedRecordReader::Append(std::string* field, std::string_view text) {
    if (field == nullptr) {
        return true;
    }
    if (text.size() > m_maxRecordBytes - m_recordBytes) {
        m_recordTooLong = true;
        return false;
    }
    m_recordBytes += text.size();
    field->append(text);
    return true;
}

bool DelimitedRecordReader::ReadRecord(std::span<std::string> fields) {
    for (std::string& field : fields) {
        field.clear();
    }
    if (m_recordTooLong || m_unclosedQuoteLine) {
        return false;
    }
    // Empty lines between records are no records, as in any list.
    if (!m_linePending || m_line.empty()) {
        do {
            if (!NextLine()) {
                return false;
            }
        } while (m_line.empty());
    }
    m_linePending = false;
    m_recordBytes = 0;

    std::string_view line = m_line;
    std::size_t at = 0;
    for (std::size_t index = 0;; ++index) {
        std::string* field = index < fields.size() ? &fields[index] : nullptr;
        if (at < line.size() && line[at] == '"') {
            const std::uint64_t openedOn = m_lineNumber;
            ++at;
            for (;;) {
                const std::size_t quote = line.find('"', at);
                if (quote == std::string_view::npos) {
                    // The field goes on past the line break, which becomes a space.
                    if (!Append(field, line.substr(at)) || !Append(field, " ")) {
                        return false;
                    }
                    if (!NextLine()) {
                        if (!m_lines.Failure() && !m_lines.LineTooLong()) {
                            m_unclosedQuoteLine = openedOn;
                        }
                        return false;
                    }
                    line = m_line;
                    at = 0;
                    continue;
                }
                if (!Append(field, line.substr(at, quote - at))) {
                    return false;
                }
                at = quote + 1;
                if (at < line.size() && line[at] == '"') {
                    if (!Append(field, "\"")) {
                        return false;
                    }
                    ++at;
                    continue;
                }
                break;
            }
        }
        // An unquoted field, or what follows a closing quote: text up to the
        // next separator.
        const std::size_t separator = line.find(m_separator, at);
        const std::size_t end = separator == std::string_view::npos ? line.size() : separator;
        if (!Append(field, line.substr(at, end - at))) {
            return false;
        }
        if (separator == std::string_view::npos) {
            return true;
        }
        at = separator + 1;
    }
}

}  // namespace orrindale
