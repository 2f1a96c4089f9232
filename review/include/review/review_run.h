// The whole review of one TIN list: read it, run the six steps, and write
// "Ready for TIN Match.txt" (with further parts for a long list) and
// "Potential Errors.txt" beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/job_progress.h"
#include "safe_output/output_names.h"

namespace orrindale::review {

// The outputs' names, which safe_output/ knows too: a job of either kind may have
// to finish the commit of the other's outputs.
using orrindale::kReadyFileName;
using orrindale::kReadyFileStem;
using orrindale::kReportFileName;
// The service matches at most this many TIN and name combinations per file,
// so a longer list goes out as several ready files of this many records.
inline constexpr std::int64_t kMaxRecordsPerFile = 100000;

// What the user is told when a review has written its files: kFileReady, or
// kFilesReady when the list took several ready files. The window and the
// command line both end a review with it.
inline constexpr std::string_view kFileReady = "File is ready.";
inline constexpr std::string_view kFilesReady = "Files are ready.";

struct ReviewOutcome {
    // The ready files in order, each of at most kMaxRecordsPerFile records.
    std::vector<std::filesystem::path> readyFiles;
    std::filesystem::path reportFile;
    // Ready files of an earlier, longer list that this run removed, so that
    // no part of it is uploaded again.
    std::vector<std::filesystem::path> removedFiles;
    std::int64_t totalRows = 0;     // records read, a heading row not counted
    std::int64_t recordsReady = 0;  // records written to the ready files, never 0
    // The run first finished the commit that an earlier run in the folder
    // left half-way: callers say kFinishedInterruptedCommit.
    bool finishedInterruptedCommit = false;
    // Ready records that the service is likely to answer with an error code
    // (step 6 of the report).
    std::int64_t recordsFlagged = 0;
};

// What the user is told, with "File is ready.", of the records that step 6
// flagged: "N records may come back with an error code: see step 6 of
// Potential Errors.txt."
std::string FlaggedRecordsLine(std::int64_t recordsFlagged);

// Reviews the TIN list at `inputPath` and replaces the outputs in its folder.
// The list may be semicolon-separated (the upload's form), comma- or
// tab-separated as a spreadsheet saves it, or an Excel workbook. It is read in full before anything
// is written, and the outputs are replaced only once all are complete, in one
// commit that also removes the ready files of an earlier run this one did not
// write; so on any error the earlier outputs stay as they were. A list that
// leaves no record for the upload (an empty list, a file that is not a TIN
// list, a list whose every record is removed) writes nothing and fails with
// kNothingToWrite: `Nothing was written: no record of "PATH" is left to
// upload.`, a line for each step that removed records ("412 TINs are not 9
// digits (step 1)."), and "The earlier files in the folder are unchanged."
// when there are any. A list that is one of the outputs, or that has no
// folder of its own (read from a device), is refused before it is read.
// Errors: kNoFileChosen for an empty path, kCannotRead (also for a quoted
// field that never closes, and for those refusals), kUnsupportedEncoding,
// kTooLarge, kNothingToWrite, kPathUnresolvable, kCannotWrite, kFolderBusy,
// kOutOfMemory. Reports its progress through `control` (reading, checking,
// writing the files, the commit) and ends with kStopped, every output as it
// was, when `control` asks to stop before the commit.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  const JobControl& control);

}  // namespace orrindale::review
