// What each job of the window ends with, in words: the box after a review
// or a conversion and the status line after a conversion. RunJob puts them
// in its JobEnd.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "window/jobs.h"

namespace orrindale::window {

// "Run": reviews the TIN list at `inputPath`. Always ends with a message:
// review::kFileReady (review::kFilesReady and the files' names when a long
// list took several), followed on a line of its own by how many records may
// come back with an error code when step 6 flagged any; the warning that no
// record is left to upload or that the list holds none; or the error; after
// kFinishedInterruptedCommit when the job first finished the commit of an
// earlier run in the folder.
JobMessage RunReviewJob(const std::filesystem::path& inputPath);

// "Convert": turns the results file at `resultsPath` into a workbook. Silent
// on success, unless it first finished the commit of an earlier run in the
// folder (kFinishedInterruptedCommit); an error comes back as a warning, and
// so does a workbook written from a file in which no line carries a result code.
std::optional<JobMessage> ConvertResultsJob(const std::filesystem::path& resultsPath);

// "Tin Match Results.xlsx: 1,234 records, 1,100 matched (89.1%)."
std::string ConversionStatus(std::uint64_t records, std::uint64_t matched);

}  // namespace orrindale::window
