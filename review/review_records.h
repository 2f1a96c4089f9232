// The parts of a review between the files: the list read into records, the
// five steps with the report around them, and the lines of the ready file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "common/error.h"
#include "report.h"
#include "review_table.h"

namespace orrindale::review {

struct InputList {
    ReviewTable table;
    std::int64_t totalRows = 0;     // records read, at most kMaxRecords
    std::int64_t linesLeftOut = 0;  // non-empty lines after the first kMaxRecords records
};

// Reads every non-empty line of `path` into a table of records (an empty line
// is no record; a line that holds only blanks is one). Fails with kCannotRead
// or kUnsupportedEncoding, and with kTooLarge when the records outgrow the
// lists or a line is longer than `maxLineBytes` (the reading stops there).
Expected<InputList> ReadInputList(const std::filesystem::path& path,
                                  std::size_t maxLineBytes = FieldList::kMaxBytes);

// Writes the whole report while the five steps clean `input.table`: the header
// naming `reviewedPath` and `reportDate`, a section per step, and the footer
// with the totals.
void ReviewRecords(InputList& input, std::string_view reviewedPath, std::string_view reportDate,
                   Report& report);

// Passes the ready file's text to `readyFile` in blocks: one line
// "type;TIN;name;account" per record with CR LF line ends, so a record without
// an account number ends in ";".
void WriteReadyFile(const ReviewTable& table,
                    const std::function<void(std::string_view)>& readyFile);

}  // namespace orrindale::review
