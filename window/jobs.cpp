// The jobs behind "Run" and "Convert", each run to its end inside the click.
#include "window/jobs.h"

#include <string_view>
#include <vector>

#include "common/commit_journal.h"
#include "common/error.h"
#include "common/file_error.h"
#include "common/orrindale_config.h"
#include "results/convert_results.h"
#include "review/review_run.h"
#include "window/resources.h"

namespace orrindale::window {

namespace {

// The message, after the note of a job that first finished an earlier run's
// commit in its folder.
JobMessage AfterFinishedCommit(bool finished, JobMessage message) {
    if (finished) {
        message.text = std::string(kFinishedInterruptedCommit) + " " + message.text;
    }
    return message;
}

// The message of a review that went through.
JobMessage ReviewMessage(const std::filesystem::path& inputPath,
                         const review::ReviewOutcome& outcome) {
    if (outcome.recordsReady == 0) {
        // The outputs are written, but the ready file is empty: nothing to upload.
        return {outcome.totalRows == 0 ? review::NoRecordMessage(inputPath)
                                        : std::string(review::kNoRecordLeft),
                MessageIcon::kWarning};
    }
    const std::vector<std::filesystem::path>& readyFiles = outcome.readyFiles;
    if (readyFiles.size() > 1) {
        // The window shows no paths; without this a user would upload the
        // first file only.
        return {std::string(kFilesReady) + " The list was written as " +
                    std::to_string(readyFiles.size()) + " files, " +
                    PathText(readyFiles.front().filename()) + " to " +
                    PathText(readyFiles.back().filename()) + ": upload each of them.",
                MessageIcon::kNone};
    }
    return {std::string(kFileReady), MessageIcon::kNone};
}

}  // namespace

JobMessage RunReviewJob(const std::filesystem::path& inputPath) {
    const Expected<review::ReviewOutcome> outcome = review::RunReview(inputPath);
    if (!outcome) {
        return {outcome.error().message, MessageIcon::kWarning};
    }
    return AfterFinishedCommit(outcome->finishedInterruptedCommit, ReviewMessage(inputPath, *outcome));
}

std::optional<JobMessage> ConvertResultsJob(const std::filesystem::path& resultsPath) {
    const Expected<results::ConversionOutcome> outcome = results::ConvertResults(resultsPath);
    if (!outcome) {
        return JobMessage{outcome.error().message, MessageIcon::kWarning};
    }
    if (outcome->rowsWithResultCode == 0) {
        return AfterFinishedCommit(
            outcome->finishedInterruptedCommit,
            JobMessage{results::NoResultCodeMessage(resultsPath), MessageIcon::kWarning});
    }
    if (outcome->finishedInterruptedCommit) {
        return JobMessage{std::string(kFinishedInterruptedCommit), MessageIcon::kNone};
    }
    return std::nullopt;
}

std::string VersionLine() {
    const std::string_view version = config::kVersion;
    std::size_t end = version.find('.');
    if (end != std::string_view::npos) {
        end = version.find('.', end + 1);
    }
    return "Orrindale Version " + std::string(version.substr(0, end));
}

}  // namespace orrindale::window
