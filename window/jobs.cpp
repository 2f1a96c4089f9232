// The jobs behind "Run" and "Convert", each run to its end inside the click.
#include "window/jobs.h"

#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/file_error.h"
#include "common/orrindale_config.h"
#include "results/convert_results.h"
#include "review/review_run.h"
#include "window/resources.h"

namespace orrindale::window {

JobMessage RunReviewJob(const std::filesystem::path& inputPath) {
    const Expected<review::ReviewOutcome> outcome = review::RunReview(inputPath);
    if (!outcome) {
        return {outcome.error().message, MessageIcon::kWarning};
    }
    if (outcome->recordsReady == 0) {
        // The outputs are written, but the ready file is empty: nothing to upload.
        return {std::string(review::kNoRecordLeft), MessageIcon::kWarning};
    }
    const std::vector<std::filesystem::path>& readyFiles = outcome->readyFiles;
    // The window shows no paths; without the names a user would upload the
    // first file only.
    std::string message = readyFiles.size() > 1
                              ? std::string(kFilesReady) + " The list was written as " +
                                    std::to_string(readyFiles.size()) + " files, " +
                                    PathText(readyFiles.front().filename()) + " to " +
                                    PathText(readyFiles.back().filename()) +
                                    ": upload each of them."
                              : std::string(kFileReady);
    if (outcome->recordsFlagged > 0) {
        message += "\n" + review::FlaggedRecordsLine(outcome->recordsFlagged);
    }
    return {std::move(message), MessageIcon::kNone};
}

std::optional<JobMessage> ConvertResultsJob(const std::filesystem::path& resultsPath) {
    const Expected<results::ConversionOutcome> outcome = results::ConvertResults(resultsPath);
    if (!outcome) {
        return JobMessage{outcome.error().message, MessageIcon::kWarning};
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
