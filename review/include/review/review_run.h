// The whole review of one TIN list: read it, run the five steps, and write
// "Ready for TIN Match.txt" and "Potential Errors.txt" beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/error.h"

namespace orrindale::review {

inline constexpr std::string_view kReadyFileName = "Ready for TIN Match.txt";
inline constexpr std::string_view kReportFileName = "Potential Errors.txt";
// The service matches at most this many TIN and name combinations per file.
inline constexpr std::int64_t kMaxRecords = 100000;

// What the user is told, in place of "File is ready.", when the review
// removed every record: the outputs are written, but there is nothing to upload.
inline constexpr std::string_view kNoRecordLeft =
    "No record is left to upload. Potential Errors.txt lists why each one was removed.";

struct ReviewOutcome {
    std::filesystem::path readyFile;
    std::filesystem::path reportFile;
    std::int64_t totalRows = 0;     // records read, at most kMaxRecords
    std::int64_t linesLeftOut = 0;  // non-empty lines after the first kMaxRecords records
    std::int64_t recordsReady = 0;  // records written to the ready file
};

// Reviews the TIN list at `inputPath` and replaces both outputs in its folder.
// The list is read in full before anything is written, and both outputs are
// replaced only once both are complete, so on any error the earlier outputs
// stay as they were. A list that leaves no record for the upload is no error
// (recordsReady is 0; callers say kNoRecordLeft). Errors: kNoFileChosen for an
// empty path, kCannotRead, kUnsupportedEncoding, kTooLarge, kPathUnresolvable,
// kCannotWrite, kOutOfMemory.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath);

}  // namespace orrindale::review
