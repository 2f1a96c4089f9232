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

#include "user_input/text_reader.h"

namespace orrindale {

enum class ListSeparator : char { kSemicolon = ';', kComma = ',', kTab = '\t' };

// Which separators a line holds outside double quotes. A quote opens and
// closes a quoted stretch wherever it stands, so a semicolon in "SMITH; JOHN"
// is not counted, whatever the separator of the list turns out to be.
struct SeparatorsFound {
    bool semicolon = false;
    bool comma = false;
    bool tab = false;

    bool Holds(ListSeparator separator) const;
};
SeparatorsFound FindSeparatorsOutsideQuotes(std::string_view line);

// The separator of a list whose first line (the first one that is not empty
// or white space only) is `firstLine`, counting only separators outside
// double quotes: a semicolon when the line holds one (the upload's own form);
// otherwise a tab when it holds one, even beside commas, since Excel quotes
// no comma in its tab-separated saves; otherwise a comma when it holds one;
// otherwise a semicolon, which is also what an empty list is taken for.
ListSeparator DetectListSeparator(std::string_view firstLine);

// True for a line that holds nothing but white space (spaces, tabs, vertical
// tabs and form feeds), or nothing at all.
bool IsBlankLine(std::string_view line);

// Reads `reader`'s lines up to the first that is not blank, which decides the
// list's separator; the blank ones before it are no records. True with that
// line in `line` and its number (from 1) in `lineNumber`; false when the list
// holds no such line, after its end or a read failure that `reader` holds.
bool ReadFirstLineThatIsNotBlank(TextFileReader& reader, std::string& line,
                                 std::uint64_t& lineNumber);

// The separator that a record line of a list separated by `own` seems to use
// instead: the first of semicolon, comma and tab, other than `own`, that
// `found` holds, when `found` holds no `own`. Nothing otherwise.
std::optional<ListSeparator> ForeignSeparator(const SeparatorsFound& found, ListSeparator own);

// Reads records of fields separated by a comma or a tab. A field that starts
// with a double quote runs to its closing quote; inside it, "" stands for one
// quote, separators are text, and each line break (LF, CR LF or CR) becomes
// one space, so a record never spans two lines of anything written from it.
// A line break inside quotes followed by a line that starts like a record of
// its own (StartsLikeARecord) ends the reading instead: a stray quote would
// otherwise swallow the records that follow into one field. Text after the
// closing quote, up to the next separator, is kept as it stands, and a quote
// inside a field that does not start with one is text.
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
    // quoted field that is still open at the end of the text (UnclosedQuoteLine())
    // or that runs on into a line that looks like a record (RunOnQuote()).
    bool ReadRecord(std::span<std::string> fields);

    bool RecordTooLong() const { return m_recordTooLong; }

    // The line (counting from 1) on which a quoted field opened that the text
    // never closes; nothing while no such field was met.
    std::optional<std::uint64_t> UnclosedQuoteLine() const { return m_unclosedQuoteLine; }

    // A quoted field that opened on line `openedOn` and ran on into line
    // `recordLine`, which starts like a record of its own (lines counting from 1).
    struct RunOn {
        std::uint64_t openedOn;
        std::uint64_t recordLine;
    };
    std::optional<RunOn> RunOnQuote() const { return m_runOnQuote; }

    // For the record ReadRecord returned last: the other separator that it
    // holds outside quotes when it holds none of the list's own, so that it
    // was read as one field (ForeignSeparator). Nothing otherwise.
    std::optional<ListSeparator> ForeignSeparatorOfRecord() const { return m_foreignSeparator; }

private:
    // Clears `fields` and moves to the first line of the next record; false
    // when there is none.
    bool StartRecord(std::span<std::string> fields);
    // Reads a quoted field's text, from its opening quote at m_line[at] to
    // its closing one, onto `field`, over as many lines as it spans; leaves
    // `at` past the closing quote. False when the field never closes or
    // runs into a line of its own, or the record grows too long.
    bool ReadQuotedText(std::string* field, std::size_t& at);
    // Moves to the next line of a quoted field that goes on past a line
    // break opened on line `openedOn`; false (noting why) at the end of the
    // text or at a line that starts like a record of its own.
    bool ContinueQuotedField(std::uint64_t openedOn);
    // Reads the next line of the text into m_line; false at its end.
    bool NextLine();
    // Appends `text` to the field being read, unless it is past the kept
    // ones; false (and RecordTooLong()) once the record grows past its limit.
    bool Append(std::string* field, std::string_view text);
    // Called for a record read as one field: notes which other separator,
    // if any, stands in its `unquotedText`.
    void NoteForeignSeparatorOfRecord(std::string_view unquotedText);

    TextFileReader& m_lines;
    char m_separator;
    std::string m_line;
    bool m_linePending = true;  // m_line holds a line not read from yet
    std::uint64_t m_lineNumber;
    std::size_t m_recordBytes = 0;
    std::size_t m_maxRecordBytes = SIZE_MAX;
    bool m_recordTooLong = false;
    std::optional<std::uint64_t> m_unclosedQuoteLine;
    std::optional<RunOn> m_runOnQuote;
    std::optional<ListSeparator> m_foreignSeparator;
};

}  // namespace orrindale
