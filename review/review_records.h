// The parts of a review between the files: the list under review, the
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
#include "report.h"
#include "review/review_run.h"
#include "review_table.h"
#include "steps.h"
#include "user_input/tin_list.h"

namespace orrindale::review {

// A TIN list under review: its records in the table that the steps clean,
// beside how the list was read.
struct InputList {
    InputList() = default;
    explicit InputList(TinList list)
        : table(std::move(list.fields)), layout(std::move(list.layout)) {}

    ReviewTable table;
    ListLayout layout;
};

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
