// The part of a review between the files: the list under review, and the six
// steps over it with the report around them.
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

// What steps 1 to 5 found, in numbers.
struct CleaningCounts {
    TinCounters tins;                       // what the footer totals
    std::array<std::int64_t, 3> removed{};  // records removed by steps 1, 2 and 3
};

// The report of `input`, written while the six steps clean input.table, in
// two halves so that the ready files can be written in between. The first
// writes the header (naming `reviewedPath`, `reportDate` and how the list was
// read) and steps 1 to 5, which leave the records as they are uploaded, and
// returns what they found. The second writes step 6, which flags records and
// changes none, and the footer, which says how many ready files of
// `recordsPerFile` the records take when they take several, and returns how
// many records step 6 flagged. With a `meter`, both report each step done,
// and return nothing, with the report unfinished, when the caller asks to
// stop.
std::optional<CleaningCounts> CleanRecords(InputList& input, std::string_view reviewedPath,
                                           std::string_view reportDate, Report& report,
                                           ProgressMeter* meter = nullptr);
std::optional<std::int64_t> FlagRecordsAndEndReport(
    const InputList& input, const TinCounters& counters, Report& report,
    std::int64_t recordsPerFile = kMaxRecordsPerFile, ProgressMeter* meter = nullptr);

}  // namespace orrindale::review
