// The ready files of a review, "Ready for TIN Match.txt" and, for a list
// longer than one upload takes, "Ready for TIN Match 2.txt" and on: their
// names, their lines, their writing into temporary files, and their commit
// beside the report, which removes the parts that an earlier, longer list
// left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/job_progress.h"
#include "review/review_run.h"
#include "review_table.h"
#include "safe_output/atomic_file.h"

namespace orrindale::review {

// Whether the file system takes `name` for one of the review's outputs: the
// report or a ready file, as InCaseOf (safe_output/folder.h) spells them.
bool IsReviewOutputName(std::string_view name);

// Whether `folder` holds outputs of an earlier review.
bool HoldsEarlierOutputs(const std::filesystem::path& folder);

// How many ready files `records` records take: one per `recordsPerFile`, and
// one (empty) file for none.
std::int64_t ReadyFileCount(std::size_t records, std::int64_t recordsPerFile = kMaxRecordsPerFile);

// Passes the text of a ready file of `count` records from position `first`
// on to `readyFile` in blocks: one line "type;TIN;name;account" per record
// with CR LF line ends, so a record without an account number ends in ";".
void WriteReadyFile(const ReviewTable& table, std::size_t first, std::size_t count,
                    const std::function<void(std::string_view)>& readyFile);

// Writes the ready files, at most `recordsPerFile` records each, into
// temporary files beside outcome.readyFiles, which it names in `folder`, and
// sets outcome.recordsReady. Each part but the last is finished (synced and
// closed) once the next one is written, so that its sync goes on meanwhile
// and a long list holds two files open at most; the last is left for
// FinishReadyFiles, so that its sync goes on while step 6 looks the records
// over. Fails with kStopped when `meter`'s caller asks to stop.
Expected<std::vector<TemporaryFile>> WriteReadyFiles(const ReviewTable& table,
                                                     const std::filesystem::path& folder,
                                                     std::int64_t recordsPerFile,
                                                     const ProgressMeter& meter,
                                                     ReviewOutcome& outcome);

// Finishes the last ready file, which WriteReadyFiles left open, in the phase
// of writing the `records` records.
Status FinishReadyFiles(std::vector<TemporaryFile>& parts, std::size_t records,
                        ProgressMeter& meter);

// Puts the ready files `parts` and the report in place in `folder`, which the
// job holds, and removes the ready files of an earlier, longer list that
// these parts do not replace, naming them in `removed`: all of it happens, or
// none does. The report goes in last: a run killed between two renames leaves
// new ready files beside the old report, never a missing file.
Status CommitReadyFilesAndReport(const std::filesystem::path& folder,
                                 std::vector<TemporaryFile>& parts, TemporaryFile& reportFile,
                                 const HeldFileWatch& heldFiles,
                                 std::vector<std::filesystem::path>& removed);

}  // namespace orrindale::review
