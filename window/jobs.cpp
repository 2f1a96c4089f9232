// The jobs behind "Run" and "Convert", and the texts the window shows while
// and after they run.
#include "window/jobs.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counts.h"
#include "base/error.h"
#include "base/file_error.h"
#include "platform/platform.h"
#include "results/convert_results.h"
#include "review/review_run.h"
#include "safe_output/commit_journal.h"
#include "user_input/encoding.h"
#include "window/resources.h"

namespace orrindale::window {
namespace {

// The message, after the note of a job that first finished an earlier run's
// commit in its folder.
JobMessage MessageAfterFinishedCommit(bool finished, JobMessage message) {
    if (finished) {
        message.text = std::string(kFinishedInterruptedCommit) + " " + message.text;
    }
    return message;
}

// The message of a review that went through.
JobMessage ReviewMessage(const review::ReviewOutcome& outcome) {
    const std::vector<std::filesystem::path>& readyFiles = outcome.readyFiles;
    // The window shows no paths; without the names a user would upload the
    // first file only. Each name has a line of its own, so that none breaks.
    std::string message;
    if (readyFiles.size() > 1) {
        message = std::string(review::kFilesReady) + " The list was written as " +
                  std::to_string(readyFiles.size()) + " files; upload each of them:";
        for (const std::filesystem::path& readyFile : readyFiles) {
            message += '\n';
            message += PathText(readyFile.filename());
        }
    } else {
        message = std::string(review::kFileReady);
    }
    if (outcome.recordsFlagged > 0) {
        message += "\n\n";
        message += review::FlaggedRecordsLine(outcome.recordsFlagged);
    }
    return {std::move(message), MessageIcon::kInformation};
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
        MessageAfterFinishedCommit(outcome->finishedInterruptedCommit, ReviewMessage(*outcome));
    end.readyFile = outcome->readyFiles.front();
    return end;
}

JobEnd ConversionEnd(const JobFiles& files, const JobControl& control) {
    results::ConversionOptions options;
    options.list = files.list;
    const Expected<results::ConversionOutcome> outcome =
        results::ConvertResults(files.input, options, control);
    if (!outcome) {
        return FailedEnd(outcome.error());
    }
    JobEnd end;
    if (outcome->list && outcome->list->mostlyUnmatched) {
        // The workbook is written, but its Your List sheet is likely of the
        // wrong list.
        end.message = MessageAfterFinishedCommit(
            outcome->finishedInterruptedCommit,
            JobMessage{results::UnmatchedListMessage(*outcome->list, files.input),
                       MessageIcon::kWarning});
    } else if (outcome->finishedInterruptedCommit) {
        end.message =
            JobMessage{std::string(kFinishedInterruptedCommit), MessageIcon::kInformation};
    }
    end.status = results::ConversionStatus(outcome->rows, outcome->matched);
    end.workbook = outcome->workbookFile;
    if (outcome->list) {
        end.listStatus = results::ListMatchStatus(*outcome->list);
    }
    return end;
}

// Takes `prefix` off the front of `text`, ignoring the case of ASCII letters.
bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[k]) != lower(prefix[k])) {
            return false;
        }
    }
    text.remove_prefix(prefix.size());
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "%20" and the like as the bytes they stand for; a stray "%" stays.
std::string DecodePercents(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 2 < text.size()) {
            const int high = HexValue(text[k + 1]);
            const int low = HexValue(text[k + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                k += 2;
                continue;
            }
        }
        decoded += text[k];
    }
    return decoded;
}

// The local path of a file:// address: "file:///home/a%20b.txt" is
// "/home/a b.txt", "file:///C:/Lists/a.txt" "C:/Lists/a.txt" on Windows, and
// "file://server/share/a.txt" the network path "//server/share/a.txt".
std::string PathOfFileAddress(std::string_view rest) {
    std::string path;
    if (rest.starts_with('/')) {
        // file:///…: an empty host, the local machine.
        path = DecodePercents(rest);
        const bool driveLetter =
            path.size() >= 3 && path[2] == ':' &&
            ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z'));
        if (platform::kNamesIgnoreCase && driveLetter) {
            path.erase(0, 1);
        }
    } else if (ConsumePrefix(rest, "localhost/")) {
        path = "/" + DecodePercents(rest);
    } else {
        path = "//" + DecodePercents(rest);
    }
    return path;
}

}  // namespace

std::filesystem::path PathFromTypedText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    if (ConsumePrefix(text, "file://")) {
        return PathFromText(PathOfFileAddress(text));
    }
    return PathFromText(text);
}

std::filesystem::path BrowseFolder(std::string_view ownText, std::string_view otherText) {
    for (const std::string_view text : {ownText, otherText}) {
        const std::filesystem::path path = PathFromTypedText(text);
        if (path.empty()) {
            continue;
        }
        if (platform::TypeOf(path) == std::filesystem::file_type::directory) {
            return path;
        }
        const std::filesystem::path folder = path.parent_path();
        if (!folder.empty() && platform::TypeOf(folder) == std::filesystem::file_type::directory) {
            return folder;
        }
    }
    return {};
}

JobMessage OpenFolderFailedMessage(const std::filesystem::path& folder) {
    return {"Nothing could show the folder " + Quoted(folder) +
                ". Open it in your file manager to find the files.",
            MessageIcon::kWarning};
}

JobMessage OpenFileFailedMessage(const std::filesystem::path& file) {
    return {"Nothing could open " + Quoted(file) +
                ". Open it from your spreadsheet program, or set one to open .xlsx files.",
            MessageIcon::kWarning};
}

JobEnd RunJob(JobKind kind, const JobFiles& files, const JobControl& control) {
    return kind == JobKind::kReview ? ReviewEnd(files.input, control)
                                    : ConversionEnd(files, control);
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
        case JobPhase::kPackingWorkbook:
            return kPackingWorkbookText;
        case JobPhase::kCheckingWorkbook:
            return kCheckingWorkbookText;
        case JobPhase::kCommitting:
            break;
    }
    (void)kind;
    return kWritingFilesText;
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

std::vector<std::string> TextsShownIn(int controlId) {
    switch (controlId) {
        case kReviewPhaseId:
            return {std::string(kReadingListText), std::string(kCheckingRecordsText),
                    std::string(kWritingFilesText)};
        case kConvertPhaseId:
            return {std::string(kReadingListText), std::string(kWritingWorkbookText),
                    std::string(kPackingWorkbookText), std::string(kCheckingWorkbookText),
                    std::string(kWritingFilesText)};
        case kListStatusId: {
            results::ListMatch widest;
            widest.listFile = "all-payees-of-the-year.xlsx";
            widest.matched = widest.notSent = widest.withoutAnswer = 1048575;
            return {results::ListMatchStatus(widest)};
        }
        case kReviewStatusId:
            return {std::string(kStoppedText), WaitingText("Ready for TIN Match 10.txt")};
        case kConvertStatusId: {
            // A sheet's most rows, all matched: the widest digits there are.
            constexpr std::uint64_t kMostRows = 1048575;
            return {
                results::ConversionStatus(kMostRows, kMostRows) + " " + std::string(kOpenLinkText),
                std::string(kStoppedText), WaitingText("Tin Match Results.xlsx")};
        }
        default:
            return {};
    }
}

}  // namespace orrindale::window
