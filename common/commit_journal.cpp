// Writing, reading and finishing the journal of a commit of several files.
//
// The journal is a header line, then one record per step: "R", the name to
// rename, a NUL, the name it replaces, a NUL; or "D", the name to delete, a
// NUL; then "end" and a line end. Names are UTF-8 and can hold any character
// but NUL, which no file name holds. The journal goes in place by a rename
// only once complete, so one that does not end in "end" was never ours.
#include "common/commit_journal.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "common/atomic_file.h"
#include "common/file_error.h"
#include "common/output_names.h"
#include "common/platform.h"
#include "write_file_atomically.h"

namespace orrindale {
namespace {

constexpr std::string_view kHeader = "orrindale commit journal\n";
constexpr std::string_view kEnd = "end\n";
// Far more than the steps of any commit: a review of 10 million records
// takes about 150.
constexpr std::size_t kMaxJournalBytes = 16 * 1024 * 1024;

std::string NameText(const std::filesystem::path& name) {
    const std::u8string text = name.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path NameFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A name of a file in the journal's folder, never a path that leads out of it.
bool IsPlainName(std::string_view text) {
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of(platform::kPathDelimiters) == std::string_view::npos;
}

std::string JournalText(std::span<const CommitStep> steps) {
    std::string text(kHeader);
    for (const CommitStep& step : steps) {
        text += step.to.empty() ? 'D' : 'R';
        text += NameText(step.from);
        text += '\0';
        if (!step.to.empty()) {
            text += NameText(step.to);
            text += '\0';
        }
    }
    text += kEnd;
    return text;
}

// The steps of a journal's text; nothing when it is not a whole journal.
std::optional<std::vector<CommitStep>> ParseJournal(std::string_view text) {
    if (!text.starts_with(kHeader) || !text.ends_with(kEnd)) {
        return std::nullopt;
    }
    text = text.substr(kHeader.size(), text.size() - kHeader.size() - kEnd.size());
    const auto takeName = [&text]() -> std::optional<std::filesystem::path> {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos || !IsPlainName(text.substr(0, end))) {
            return std::nullopt;
        }
        std::filesystem::path name = NameFromText(text.substr(0, end));
        text.remove_prefix(end + 1);
        return name;
    };
    std::vector<CommitStep> steps;
    while (!text.empty()) {
        const char kind = text.front();
        text.remove_prefix(1);
        if (kind != 'R' && kind != 'D') {
            return std::nullopt;
        }
        std::optional<std::filesystem::path> from = takeName();
        if (!from) {
            return std::nullopt;
        }
        CommitStep step{std::move(*from), {}};
        if (kind == 'R') {
            std::optional<std::filesystem::path> to = takeName();
            if (!to) {
                return std::nullopt;
            }
            step.to = std::move(*to);
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// The name that makes `step` none of ours, or nothing for a step that a
// commit of ours writes: an output's temporary file or kept copy renamed onto
// that output, or the removal of an output, a temporary file or a kept copy.
// A journal is plain text that anyone who can write in the folder may leave,
// so it is trusted with nothing else.
std::optional<std::filesystem::path> ForeignName(const CommitStep& step) {
    const std::string from = NameText(step.from);
    if (step.to.empty()) {
        return IsOwnOutputName(from) || IsOwnTemporaryName(from)
                   ? std::nullopt
                   : std::optional<std::filesystem::path>(step.from);
    }
    const std::string to = NameText(step.to);
    if (!IsOwnOutputName(to)) {
        return step.to;
    }
    return OutputOfTemporaryName(from) == to ? std::nullopt
                                             : std::optional<std::filesystem::path>(step.from);
}

// The first name in `steps` that is none of ours: a journal that holds one is
// not followed at all, so that no step is made before it is found.
std::optional<std::filesystem::path> FirstForeignName(std::span<const CommitStep> steps) {
    for (const CommitStep& step : steps) {
        if (std::optional<std::filesystem::path> name = ForeignName(step)) {
            return name;
        }
    }
    return std::nullopt;
}

// The steps of the journal in `folder`: nothing when there is none.
Expected<std::optional<std::vector<CommitStep>>> ReadJournal(const std::filesystem::path& folder) {
    const std::filesystem::path journal = folder / kCommitJournalName;
    if (!platform::Exists(journal)) {
        return std::optional<std::vector<CommitStep>>();
    }
    errno = 0;
    const platform::File file(platform::OpenFile(journal, "rb"));
    if (!file) {
        if (errno == ENOENT) {
            return std::optional<std::vector<CommitStep>>();
        }
        return ReadError(journal, SystemReason(errno != 0 ? errno : EIO));
    }
    std::string text;
    char block[4096];
    for (;;) {
        int failure = 0;
        const std::size_t got = platform::ReadFile(file.get(), block, sizeof block, failure);
        if (failure != 0) {
            return ReadError(journal, SystemReason(failure));
        }
        text.append(block, got);
        if (got < sizeof block || text.size() > kMaxJournalBytes) {
            break;
        }
    }
    std::optional<std::vector<CommitStep>> steps = ParseJournal(text);
    if (!steps) {
        return ReadError(journal,
                         "it is not a commit journal that Orrindale can read. Delete it and try "
                         "again");
    }
    if (const std::optional<std::filesystem::path> foreign = FirstForeignName(*steps)) {
        return Error{ErrorCode::kCannotRead,
                     "Could not use the commit journal " + Quoted(journal) +
                         ": it names a file that Orrindale does not write (" + Quoted(*foreign) +
                         "). Delete the journal and try again."};
    }
    return std::optional<std::vector<CommitStep>>(std::move(*steps));
}

}  // namespace

Error AfterFinishedCommit(Error error, bool finished) {
    if (finished) {
        error.message = std::string(kFinishedInterruptedCommit) + " " + error.message;
    }
    return error;
}

Status WriteCommitJournal(const std::filesystem::path& folder, std::span<const CommitStep> steps) {
    const std::filesystem::path journal = folder / kCommitJournalName;
    if (Status written = WriteFileAtomically(journal, JournalText(steps)); !written) {
        return written;
    }
    if (const std::error_code ec = platform::SyncFolder(folder)) {
        // A journal that may not survive a power cut must not be relied on.
        (void)platform::RemoveFile(journal);
        return WriteError(journal, SystemReason(ec));
    }
    return Ok();
}

Status RemoveCommitJournal(const std::filesystem::path& folder) {
    const std::filesystem::path journal = folder / kCommitJournalName;
    if (const std::error_code ec = platform::SyncFolder(folder)) {
        return WriteError(journal, SystemReason(ec));
    }
    if (const std::error_code ec = platform::RemoveFile(journal)) {
        return WriteError(journal, SystemReason(ec));
    }
    return Ok();
}

Expected<bool> FinishInterruptedCommit(const std::filesystem::path& folder) {
    Expected<std::optional<std::vector<CommitStep>>> steps = ReadJournal(folder);
    if (!steps) {
        return steps.error();
    }
    if (!*steps) {
        return false;
    }
    for (const CommitStep& step : **steps) {
        const std::filesystem::path from = folder / step.from;
        std::error_code ec;
        if (step.to.empty()) {
            ec = platform::RemoveFile(from);
        } else if (platform::Exists(from)) {
            ec = platform::ReplaceFile(from, folder / step.to);
        }
        if (ec) {
            return WriteError(step.to.empty() ? from : folder / step.to,
                              SystemReason(ec) +
                                  ", so the interrupted commit of an earlier run in this folder "
                                  "could not be finished");
        }
    }
    if (Status removed = RemoveCommitJournal(folder); !removed) {
        return removed.error();
    }
    return true;
}

std::optional<std::vector<std::filesystem::path>> NamesInCommitJournal(
    const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    Expected<std::optional<std::vector<CommitStep>>> steps = ReadJournal(folder);
    if (!steps) {
        return std::nullopt;
    }
    if (*steps) {
        for (const CommitStep& step : **steps) {
            names.push_back(step.from);
            if (!step.to.empty()) {
                names.push_back(step.to);
            }
        }
    }
    return names;
}

}  // namespace orrindale
