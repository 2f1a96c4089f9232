// The jobs behind "Run" and "Convert", and the texts the window shows while
// and after they run.
#include "window/jobs.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "common/commit_journal.h"
#include "common/error.h"
#include "common/file_error.h"
#include "job_messages.h"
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
    // The window shows no paths; without the names a user would upload the
    // first file only.
    std::string message = readyFiles.size() > 1
                              ? std::string(review::kFilesReady) + " The list was written as " +
                                    std::to_string(readyFiles.size()) + " files, " +
                                    PathText(readyFiles.front().filename()) + " to " +
                                    PathText(readyFiles.back().filename()) +
                                    ": upload each of them."
                              : std::string(review::kFileReady);
    if (outcome.recordsFlagged > 0) {
        message += '\n';
        message += review::FlaggedRecordsLine(outcome.recordsFlagged);
    }
    return {std::move(message), MessageIcon::kNone};
}

// A job that failed shows its error as a warning; one that was stopped, nothing.
JobEnd FailedEnd(const Error& error) {
    JobEnd end;
    end.stopped = error.code == ErrorCode::kStopped;
    if (!end.stopped) {
        end.message = JobMessage{error.message, MessageIcon::kWarning};
    }
    return end;
}

JobEnd ReviewEnd(const std::filesystem::path& inputPath, const JobControl& control) {
    const Expected<review::ReviewOutcome> outcome = review::RunReview(inputPath, control);
    if (!outcome) {
        return FailedEnd(outcome.error());
    }
    JobEnd end;
    end.message =
        AfterFinishedCommit(outcome->finishedInterruptedCommit, ReviewMessage(inputPath, *outcome));
    end.readyFile = outcome->readyFiles.front();
    return end;
}

JobEnd ConversionEnd(const std::filesystem::path& resultsPath, const JobControl& control) {
    const Expected<results::ConversionOutcome> outcome =
        results::ConvertResults(resultsPath, control);
    if (!outcome) {
        return FailedEnd(outcome.error());
    }
    JobEnd end;
    if (outcome->rowsWithResultCode == 0) {
        end.message = AfterFinishedCommit(
            outcome->finishedInterruptedCommit,
            JobMessage{results::NoResultCodeMessage(resultsPath), MessageIcon::kWarning});
    } else if (outcome->finishedInterruptedCommit) {
        end.message = JobMessage{std::string(kFinishedInterruptedCommit), MessageIcon::kNone};
    }
    end.status = ConversionStatus(outcome->rows, outcome->matched);
    end.workbook = outcome->workbookFile;
    return end;
}

}  // namespace

JobEnd RunJob(JobKind kind, const std::filesystem::path& path, const JobControl& control) {
    return kind == JobKind::kReview ? ReviewEnd(path, control) : ConversionEnd(path, control);
}

JobMessage RunReviewJob(const std::filesystem::path& inputPath) {
    return *RunJob(JobKind::kReview, inputPath).message;
}

std::optional<JobMessage> ConvertResultsJob(const std::filesystem::path& resultsPath) {
    return RunJob(JobKind::kConversion, resultsPath).message;
}

std::string_view PhaseText(JobKind kind, JobPhase phase) {
    switch (phase) {
        case JobPhase::kReadingList:
            return kReadingListText;
        case JobPhase::kCheckingRecords:
            return kCheckingRecordsText;
        case JobPhase::kWritingFiles:
            return kWritingFilesText;
        case JobPhase::kWritingWorkbook:
            return kWritingWorkbookText;
        case JobPhase::kCheckingWorkbook:
            return kCheckingWorkbookText;
        case JobPhase::kCommitting:
            break;
    }
    return kind == JobKind::kReview ? kWritingFilesText : kCheckingWorkbookText;
}

std::optional<int> ProgressPermille(const JobProgress& progress) {
    if (progress.total == 0 || progress.phase == JobPhase::kCommitting) {
        return std::nullopt;
    }
    const std::uint64_t done = std::min(progress.done, progress.total);
    return static_cast<int>(done * 1000 / progress.total);
}

std::string_view StopQuestion(JobKind kind) {
    return kind == JobKind::kReview ? kStopReviewQuestion : kStopConversionQuestion;
}

std::string ConversionStatus(std::uint64_t records, std::uint64_t matched) {
    return results::ConversionStatus(records, matched);
}

std::vector<std::string> TextsShownIn(int controlId) {
    switch (controlId) {
        case kReviewPhaseId:
            return {std::string(kReadingListText), std::string(kCheckingRecordsText),
                    std::string(kWritingFilesText)};
        case kConvertPhaseId:
            return {std::string(kReadingListText), std::string(kWritingWorkbookText),
                    std::string(kCheckingWorkbookText)};
        case kConvertStatusId: {
            // A sheet's most rows, all matched: the widest digits there are.
            constexpr std::uint64_t kMostRows = 1048575;
            return {ConversionStatus(kMostRows, kMostRows) + " " + std::string(kOpenLinkText)};
        }
        default:
            return {};
    }
}

}  // namespace orrindale::window
