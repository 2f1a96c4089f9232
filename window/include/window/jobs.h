// What the window's two buttons do, and the message each job ends with, for
// both windows: they differ only in how they draw the message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orrindale::window {

enum class MessageIcon { kNone, kWarning };

// A message box's text (UTF-8) and icon; its title is always kMessageTitle.
struct JobMessage {
    std::string text;
    MessageIcon icon = MessageIcon::kNone;
};

// "Run": reviews the TIN list at `inputPath`. Always ends with a message:
// kFileReady (kFilesReady and the files' names when a long list took
// several), followed on a line of its own by how many records may come back
// with an error code when step 6 flagged any; the warning that no record is
// left to upload; or the error.
JobMessage RunReviewJob(const std::filesystem::path& inputPath);

// "Convert": turns the results file at `resultsPath` into a workbook. Silent
// on success; an error comes back as a warning.
std::optional<JobMessage> ConvertResultsJob(const std::filesystem::path& resultsPath);

// "Orrindale Version <major>.<minor>", from the build's version, for the about box.
std::string VersionLine();

}  // namespace orrindale::window
