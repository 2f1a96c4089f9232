// The parts of a review between the files: the list read into records, the
// five steps with the report around them, and the lines of the ready file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "common/delimited_reader.h"
#include "common/error.h"
#include "common/job_progress.h"
#include "report.h"
#include "review/review_run.h"
#include "review_table.h"

namespace orrindale::review {

struct InputList {
    ReviewTable table;
    std::int64_t totalRows = 0;  // records read, a heading row not counted
    ListSeparator separator = ListSeparator::kSemicolon;
    bool headingSkipped = false;  // a comma- or tab-separated list began with column headings
};

// Reads every record of `path` into a table. A list whose first non-empty
// line holds no semicolon is read as comma- or tab-separated values when that
// line holds a comma or a tab (DetectListSeparator): fields 1 to 4 are the
// type, the TIN, the name and the account number, and a first record whose
// TIN holds a letter and no digit is column headings and skipped. Any other
// list is read line by line, "type;TIN;name;account". An empty line is no
// record; a line that holds only blanks is one. Fails with kCannotRead
// (also for a quoted field still open at the end of the file) or
// kUnsupportedEncoding, and with kTooLarge when the records outgrow the lists
// or a line or record is longer than `maxLineBytes` (the reading stops there).
// With a `meter`, reports the bytes read, and fails with kStopped on request.
Expected<InputList> ReadInputList(const std::filesystem::path& path,
                                  std::size_t maxLineBytes = FieldList::kMaxBytes,
                                  ProgressMeter* meter = nullptr);

// How many ready files `records` records take: one per `recordsPerFile`, and
// one (empty) file for none.
std::int64_t ReadyFileCount(std::size_t records, std::int64_t recordsPerFile = kMaxRecordsPerFile);

// Writes the whole report while the five steps clean `input.table`: the header
// naming `reviewedPath`, `reportDate` and how the list was read, a section per
// step, and the footer with the totals and, when the records take several
// ready files of `recordsPerFile`, how many. With a `meter`, reports each
// step done, and returns false, with the report unfinished, when the caller
// asks to stop.
bool ReviewRecords(InputList& input, std::string_view reviewedPath, std::string_view reportDate,
                   Report& report, std::int64_t recordsPerFile = kMaxRecordsPerFile,
                   ProgressMeter* meter = nullptr);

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
