// What the window's two buttons do, and what each job ends with, for both
// windows: they differ only in how they draw it and on which thread they run
// the job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/job_progress.h"

namespace orrindale::window {

// A success says so with the information icon, a failure with the warning one.
enum class MessageIcon { kNone, kInformation, kWarning };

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
    // that the link opens; with a list, the line of how its rows came out.
    // Empty otherwise.
    std::string status;
    std::filesystem::path workbook;
    std::string listStatus;
};

// The files a job is given, as the pickers name them.
struct JobFiles {
    JobFiles() = default;
    // A job on `input` alone, or a conversion matched to `list`.
    JobFiles(std::filesystem::path inputFile, std::filesystem::path listFile = {})
        : input(std::move(inputFile)), list(std::move(listFile)) {}

    std::filesystem::path input;  // the TIN list to review, or the results file to convert
    std::filesystem::path list;   // a conversion's list to match the results to; empty: none
};

// Runs the job `kind` on `files` (the review on a TIN list, the conversion on
// a results file, matched to a list when one is named), reporting through
// `control`. Any thread may call it.
JobEnd RunJob(JobKind kind, const JobFiles& files, const JobControl& control = {});

// The label beside the progress bar of a job of `kind` in `phase`; the commit
// of either job is "Writing the files…".
std::string_view PhaseText(JobKind kind, JobPhase phase);

// The bar's position in thousandths, or nothing when the phase has no measure.
std::optional<int> ProgressPermille(const JobProgress& progress);

// The question that the stop button, Esc and the close box ask.
std::string_view StopQuestion(JobKind kind);

// The path in a picker's text as people type or paste it: blanks around it,
// the double quotes of Explorer's "Copy as path", and file:// addresses
// (percent escapes decoded; file://server/share as a network path on
// Windows) are taken off. Anything else stays as typed.
std::filesystem::path PathFromTypedText(std::string_view text);

// The folder a picker's file dialog opens in: that of the path in its own
// box when there is one, else that of the other picker's path, else none
// (empty: the dialog's own choice).
std::filesystem::path BrowseFolder(std::string_view ownText, std::string_view otherText);

// The boxes when nothing could show the folder of the ready files, or open
// the workbook: they name it, and say how to get there by hand.
JobMessage OpenFolderFailedMessage(const std::filesystem::path& folder);
JobMessage OpenFileFailedMessage(const std::filesystem::path& file);

// The texts that the job control `controlId` of kJobControls may show, so
// that a window can size it for the widest: each phase of its job, or the
// longest status line with its link.
std::vector<std::string> TextsShownIn(int controlId);

}  // namespace orrindale::window
