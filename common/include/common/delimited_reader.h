// Lists saved from a spreadsheet as comma- or tab-separated text: which
// separator a list uses, and its records read field by field with the quoting
// that Excel writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/text_reader.h"

namespace orrindale {

enum class ListSeparator : char { kSemicolon = ';', kComma = ',', kTab = '\t' };

// The separator of a list whose first non-empty line is `firstLine`: a comma
// when the line holds no semicolon and at least one comma; a tab when it holds
// no semicolon, no comma and at least one tab, or when its only commas stand
// inside double-quoted fields beside a tab; a semicolon otherwise (the
// upload's own form, which is also what an empty list is taken for).
ListSeparator DetectListSeparator(std::string_view firstLine);

// Reads records of fields separated by a comma or a tab. A field that starts
// with a double quote runs to its closing quote; inside it, "" stands for one
// quote, separators are text, and each line break (LF, CR LF or CR) becomes
// one space, so a record never spans two lines of anything written from it.
// Text after the closing quote, up to the next separator, is kept as it
// stands, and a quote inside a field that does not start with one is text.
class DelimitedRecordReader {
public:
    // Reads from `lines`, starting with `firstLine`, which the caller has
    // already taken from it as line `firstLineNumber` (counting from 1).
    DelimitedRecordReader(TextFileReader& lines, ListSeparator separator, std::string firstLine,
                          std::uint64_t firstLineNumber);

    // Makes ReadRecord stop at the first record whose kept fields hold more
    // than `maxBytes` bytes in all (RecordTooLong() then says so): a quote
    // that never closes in an endless stream can't use up the memory.
    void LimitRecordLength(std::size_t maxBytes) { m_maxRecordBytes = maxBytes; }

    // Reads the next record into `fields`: its first fields.size() fields,
    // with empty ones for the fields a short record lacks; further fields are
    // read past. Empty lines between records are skipped. Returns false when
    // there is no further record: at the end of the text, after a read error
    // or a line too long for `lines` (ask it), at a record too long, or at a
    // quoted field that is still open at the end of the text (UnclosedQuoteLine()).
    bool ReadRecord(std::span<std::string> fields);

    bool RecordTooLong() const { return m_recordTooLong; }

    // The line (counting from 1) on which a quoted field opened that the text
    // never closes; nothing while no such field was met.
    std::optional<std::uint64_t> UnclosedQuoteLine() const { return m_unclosedQuoteLine; }

private:
    // Reads the next line of the text into m_line; false at its end.
    bool NextLine();
    // Appends `text` to the field being read, unless it is past the kept
    // ones; false (and RecordTooLong()) once the record grows past its limit.
    bool Append(std::string* field, std::string_view text);

    TextFileReader& m_lines;
    char m_separator;
    std::string m_line;
    bool m_linePending = true;  // m_line holds a line not read from yet
    std::uint64_t m_lineNumber;
    std::size_t m_recordBytes = 0;
    std::size_t m_maxRecordBytes = SIZE_MAX;
    bool m_recordTooLong = false;
    std::optional<std::uint64_t> m_unclosedQuoteLine;
};

}  // namespace orrindale
