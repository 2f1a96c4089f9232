// What the window's two buttons do, and what each job ends with, for both
// windows: they differ only in how they draw it and on which thread they run
// the job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_progress.h"

namespace orrindale::window {

enum class MessageIcon { kNone, kWarning };

// A message box's text (UTF-8) and icon; its title is always kMessageTitle.
struct JobMessage {
    std::string text;
    MessageIcon icon = MessageIcon::kNone;
};

enum class JobKind { kReview, kConversion };

// What a job hands back to the window.
struct JobEnd {
    // The user stopped it before its commit: nothing was changed, nothing is said.
    bool stopped = false;
    // The box to show, if any.
    std::optional<JobMessage> message;
    // After a review that wrote its files: the first ready file, which "Open
    // Folder" shows selected in its folder. Empty otherwise.
    std::filesystem::path readyFile;
    // After a conversion: the status line, without its link, and the workbook
    // that the link opens. Empty otherwise.
    std::string status;
    std::filesystem::path workbook;
};

// Runs the job `kind` on `path` (the review on a TIN list, the conversion on a
// results file), reporting through `control`. Any thread may call it.
JobEnd RunJob(JobKind kind, const std::filesystem::path& path, const JobControl& control = {});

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

// The label beside the progress bar of a job of `kind` in `phase`. The
// commit has none of its own: it keeps the label of the phase before it.
std::string_view PhaseText(JobKind kind, JobPhase phase);

// The bar's position in thousandths, or nothing when the phase has no measure.
std::optional<int> ProgressPermille(const JobProgress& progress);

// The question that the stop button, Esc and the close box ask.
std::string_view StopQuestion(JobKind kind);

// "Tin Match Results.xlsx: 1,234 records, 1,100 matched (89.1%)."
std::string ConversionStatus(std::uint64_t records, std::uint64_t matched);

// The texts that the job control `controlId` of kJobControls may show, so
// that a window can size it for the widest: each phase of its job, or the
// longest status line with its link.
std::vector<std::string> TextsShownIn(int controlId);

}  // namespace orrindale::window
