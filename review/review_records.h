// The parts of a review between the files: the list read into records, the
// five steps with the report around them, and the lines of the ready file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "common/delimited_reader.h"
#include "common/error.h"
#include "common/job_progress.h"
#include "report.h"
#include "review/review_run.h"
#include "review_table.h"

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
    bool headingSkipped = false;  // a comma- or tab-separated list began with column headings
    std::vector<ForeignSeparatorLine> foreignSeparatorLines;  // in ascending order of position
};

// Reads every record of `path` into a table. The first line that is not
// blank (IsBlankLine) decides the separator (DetectListSeparator). A comma- or
// tab-separated list has the type, the TIN, the name and the account number
// in fields 1 to 4, and a first record whose type is not 1, 2 or 3 and whose
// TIN holds a letter and no digit is column headings and skipped. Any other
// list is read line by line, "type;TIN;name;account". An empty line is no
// record, and neither are the blank lines before the first record; a blank
// line after it is one. Record lines that use another separator than the
// list are noted in foreignSeparatorLines. Fails with kCannotRead (also for a
// quoted field still open at the end of the file, or running on into a line
// that looks like a record) or kUnsupportedEncoding, and with kTooLarge when
// the records outgrow the lists or a line or record is longer than
// `maxLineBytes` (the reading stops there). With a `meter`, reports the
// bytes read, and fails with kStopped on request.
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
