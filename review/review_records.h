// The parts of a review between the files: the list read into records, the
// six steps with the report around them, and the lines of the ready file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/job_progress.h"
#include "list_columns.h"
#include "report.h"
#include "review/review_run.h"
#include "review_table.h"
#include "steps.h"
#include "user_input/delimited_reader.h"

namespace orrindale::review {

// A record line that holds none of the list's separator but another one, so
// that it was read as one field: the steps will find no TIN in it.
struct ForeignSeparatorLine {
    std::size_t position;     // the record's position, counting from 0
    ListSeparator separator;  // the first of semicolon, comma and tab that it holds
};

struct InputList {
    ReviewTable table;
    std::int64_t totalRows = 0;  // records read, a heading row not counted
    ListSeparator separator = ListSeparator::kSemicolon;
    bool headingSkipped = false;  // a spreadsheet's list began with column headings
    // The name of the sheet read, for a list kept in an Excel workbook.
    std::optional<std::string> sheetName;
    // The columns that the headings named; by position when there are none.
    std::optional<ListColumns> columns;
    std::vector<ForeignSeparatorLine> foreignSeparatorLines;  // in ascending order of position
};

// Reads every record of `path` into a table. An Excel workbook (told by its
// content) is read from its first sheet. Otherwise the first line that is
// not blank (IsBlankLine) decides the separator (DetectListSeparator). In a
// comma- or tab-separated list or a workbook, a first row of column headings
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
// lists can hold, the records outgrow the lists or a line or record is longer
// than `maxLineBytes` (the reading stops there). With a `meter`, reports the
// bytes (a workbook: the rows) read, and fails with kStopped on request.
Expected<InputList> ReadInputList(const std::filesystem::path& path,
                                  std::size_t maxLineBytes = FieldList::kMaxBytes,
                                  ProgressMeter* meter = nullptr);

// How many ready files `records` records take: one per `recordsPerFile`, and
// one (empty) file for none.
std::int64_t ReadyFileCount(std::size_t records, std::int64_t recordsPerFile = kMaxRecordsPerFile);

// Writes the whole report while the six steps clean `input.table`: the header
// naming `reviewedPath`, `reportDate` and how the list was read, a section per
// step, and the footer with the totals and, when the records take several
// ready files of `recordsPerFile`, how many. Returns how many records step 6
// flagged as likely to come back with an error code. With a `meter`, reports
// each step done, and returns nothing, with the report unfinished, when the
// caller asks to stop.
std::optional<std::int64_t> ReviewRecords(InputList& input, std::string_view reviewedPath,
                                          std::string_view reportDate, Report& report,
                                          std::int64_t recordsPerFile = kMaxRecordsPerFile,
                                          ProgressMeter* meter = nullptr);

// What steps 1 to 5 found, in numbers.
struct CleaningCounts {
    TinCounters tins;                       // what the footer totals
    std::array<std::int64_t, 3> removed{};  // records removed by steps 1, 2 and 3
};

// ReviewRecords in two halves, so that the ready files can be written in
// between. The first writes the header and steps 1 to 5, which leave the
// records as they are uploaded, and returns what they found. The second writes step 6, which flags
// records and changes none, and the footer, and returns how many records step 6 flagged. With a
// `meter`, both report each step done, and return nothing, with the report
// unfinished, when the caller asks to stop.
std::optional<CleaningCounts> CleanRecords(InputList& input, std::string_view reviewedPath,
                                           std::string_view reportDate, Report& report,
                                           ProgressMeter* meter = nullptr);
std::optional<std::int64_t> FlagRecordsAndEndReport(
    const InputList& input, const TinCounters& counters, Report& report,
    std::int64_t recordsPerFile = kMaxRecordsPerFile, ProgressMeter* meter = nullptr);

// Passes the text of a ready file of `count` records from position `first`
// on to `readyFile` in blocks: one line "type;TIN;name;account" per record
// with CR LF line ends, so a record without an account number ends in ";".
void WriteReadyFile(const ReviewTable& table, std::size_t first, std::size_t count,
                    const std::function<void(std::string_view)>& readyFile);

// The same for the whole table.
void WriteReadyFile(const ReviewTable& table,
                    const std::function<void(std::string_view)>& readyFile);

// RunReview with ready files of `recordsPerFile` records, so that tests can
// split short lists.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  std::int64_t recordsPerFile, const JobControl& control = {});

}  // namespace orrindale::review
