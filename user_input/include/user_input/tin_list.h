// A TIN list read whole, in any of the forms a payer keeps one: the upload's
// own semicolon form, comma- or tab-separated as a spreadsheet saves it, or an
// Excel workbook. What comes back is the list's raw records and how they
// were read; the review (review/) checks and repairs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/job_progress.h"
#include "user_input/delimited_reader.h"
#include "user_input/list_columns.h"
#include "user_input/list_fields.h"

namespace orrindale {

// A record line that holds none of the list's separator but another one, so
// that it was read as one field: the review will find no TIN in it.
struct ForeignSeparatorLine {
    std::size_t position;     // the record's position, counting from 0
    ListSeparator separator;  // the first of semicolon, comma and tab that it holds
};

// How a list was read, which the review's report tells.
struct ListLayout {
    std::int64_t totalRows = 0;  // records read, a heading row not counted
    ListSeparator separator = ListSeparator::kSemicolon;
    bool headingSkipped = false;  // a spreadsheet's list began with column headings
    // The name of the sheet read, for a list kept in an Excel workbook.
    std::optional<std::string> sheetName;
    // The columns that the headings named; by position when there are none.
    std::optional<ListColumns> columns;
    std::vector<ForeignSeparatorLine> foreignSeparatorLines;  // in ascending order of position
};

// A TIN list as read: its records' raw fields, and how they were read.
struct TinList {
    // On the heap, so that views of the fields survive a move of the list.
    std::unique_ptr<ListFields> fields = std::make_unique<ListFields>();
    ListLayout layout;
};

// Reads every record of `path`. An Excel workbook (told by its content) is
// read from its first sheet. Otherwise the first line that is not blank
// (IsBlankLine) decides the separator (DetectListSeparator). In a comma- or
// tab-separated list or a workbook, a first row of column headings
// (ReadHeadingRow) is skipped, and says which columns hold the TIN, the name,
// the type and the account number when it names a TIN and a name column;
// otherwise fields 1 to 4 are the type, the TIN, the name and the account
// number. Any other list is read line by line, "type;TIN;name;account". An
// empty line or row is no record, and neither are the blank lines before the
// first record; a blank line after it is one. Record lines that use another
// separator than the list are noted in foreignSeparatorLines. Fails with
// kCannotRead (also for a quoted field still open at the end of the file, or
// running on into a line that looks like a record, an Excel 97-2003,
// encrypted or damaged workbook, or another zip archive) or
// kUnsupportedEncoding, and with kTooLarge when the file is larger than the
// fields can hold, the records outgrow them or a line or record is longer
// than `maxLineBytes` (the reading stops there). With a `meter`, reports the
// bytes (a workbook: the rows) read, and fails with kStopped on request.
Expected<TinList> ReadTinList(const std::filesystem::path& path,
                              std::size_t maxLineBytes = FieldBytes::kMaxBytes,
                              ProgressMeter* meter = nullptr);

}  // namespace orrindale
