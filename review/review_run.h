// The whole review of one TIN list: read it, run the five steps, and write
// "Ready for TIN Match.txt" and "Potential Errors.txt" beside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/atomic_file.h"
#include "common/error.h"
#include "review/report.h"
#include "review/review_table.h"

namespace orrindale::review {

inline constexpr std::string_view kReadyFileName = "Ready for TIN Match.txt";
inline constexpr std::string_view kReportFileName = "Potential Errors.txt";
// The service matches at most this many TIN and name combinations per file.
inline constexpr int kMaxRecords = 100000;

struct InputList {
    ReviewTable table;
    int totalRows = 0;     // records read, at most kMaxRecords
    int linesLeftOut = 0;  // non-empty lines after the first kMaxRecords records
};

// Reads every non-empty line of `path` into a table of records (an empty line
// is no record; a line that holds only blanks is one). Fails with kCannotRead
// or kUnsupportedEncoding.
Expected<InputList> ReadInputList(const std::filesystem::path& path);

// Writes "Ready for TIN Match.txt": one line "type;TIN;name;account" per
// record with CR LF line ends, so a record without an account number ends in ";".
void WriteReadyFile(const ReviewTable& table, TemporaryFile& Out);

// Writes the whole report to `Errors` while the five steps clean `input.table`:
// the header naming `reviewedPath` and `reportDate`, a section per step, and
// the footer with the totals.
void ReviewRecords(InputList& input, std::string_view reviewedPath, std::string_view reportDate,
                   Report& Errors);

struct ReviewOutcome {
    std::filesystem::path readyFile;
    std::filesystem::path reportFile;
    int totalRows = 0;
    int linesLeftOut = 0;
};

// Reviews the TIN list at `inputPath` and replaces both outputs in its folder.
// The list is read in full before anything is written, and both outputs are
// replaced only once both are complete, so on any error the earlier outputs
// stay as they were. Errors: kNoFileChosen for an empty path, kCannotRead,
// kUnsupportedEncoding, kPathUnresolvable, kCannotWrite.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath);

}  // namespace orrindale::review
