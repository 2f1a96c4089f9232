// Writing, reading and finishing the journal of a commit of several files.
//
// The journal is a header line, which says its kind, then one record per step: "R", the name to
// rename, a NUL, the name it replaces, a NUL; or "D", the name to delete, a
// NUL; then "end" and a line end. Names are UTF-8 and can hold any character
// but NUL, which no file name holds. The journal goes in place by a rename
// only once complete, so one that does not end in "end" was never ours.
#include "safe_output/commit_journal.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/atomic_file.h"
#include "safe_output/held_files.h"
#include "safe_output/output_names.h"
#include "write_file_atomically.h"

namespace orrindale {
namespace {

constexpr std::string_view kHeader = "orrindale commit journal\n";
constexpr std::string_view kPuttingBackHeader = "orrindale commit journal: putting back\n";
constexpr std::string_view kCleanUpHeader = "orrindale commit journal: clean-up\n";
constexpr std::string_view kEnd = "end\n";
// Far more than the steps of any commit: a review of 10 million records
// takes about 150.
constexpr std::size_t kMaxJournalBytes = 16 * 1024 * 1024;

std::filesystem::path NameFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A name of a file in the journal's folder, never a path that leads out of it.
bool IsPlainName(std::string_view text) {
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of(platform::kPathDelimiters) == std::string_view::npos;
}

std::string_view HeaderOf(JournalKind kind) {
    switch (kind) {
        case JournalKind::kPuttingBack:
            return kPuttingBackHeader;
        case JournalKind::kCleanUp:
            return kCleanUpHeader;
        case JournalKind::kCommit:
            break;
    }
    return kHeader;
}

// The kind of a journal from its text, which starts with its header.
std::optional<JournalKind> KindOf(std::string_view text) {
    for (const JournalKind kind :
         {JournalKind::kCommit, JournalKind::kPuttingBack, JournalKind::kCleanUp}) {
        if (text.starts_with(HeaderOf(kind))) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string JournalText(std::span<const CommitStep> steps, JournalKind kind) {
    std::string text(HeaderOf(kind));
    for (const CommitStep& step : steps) {
        text += step.to.empty() ? 'D' : 'R';
        text += PathText(step.from);
        text += '\0';
        if (!step.to.empty()) {
            text += PathText(step.to);
            text += '\0';
        }
    }
    text += kEnd;
    return text;
}

// A journal as read: its kind and its steps.
struct Journal {
    JournalKind kind = JournalKind::kCommit;
    std::vector<CommitStep> steps;
};

// The journal of a text; nothing when it is not a whole journal.
std::optional<Journal> ParseJournal(std::string_view text) {
    const std::optional<JournalKind> kind = KindOf(text);
    if (!kind || !text.ends_with(kEnd)) {
        return std::nullopt;
    }
    const std::size_t header = HeaderOf(*kind).size();
    if (text.size() < header + kEnd.size()) {
        return std::nullopt;
    }
    text = text.substr(header, text.size() - header - kEnd.size());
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
        const char letter = text.front();
        text.remove_prefix(1);
        if (letter != 'R' && letter != 'D') {
            return std::nullopt;
        }
        std::optional<std::filesystem::path> from = takeName();
        if (!from) {
            return std::nullopt;
        }
        CommitStep step{std::move(*from), {}};
        if (letter == 'R') {
            std::optional<std::filesystem::path> to = takeName();
            if (!to) {
                return std::nullopt;
            }
            step.to = std::move(*to);
        }
        steps.push_back(std::move(step));
    }
    return Journal{*kind, std::move(steps)};
}

// The name that makes `step` none of ours, or nothing for a step that a
// commit of ours writes: an output's temporary file or kept copy renamed onto
// that output, or the removal of an output, a temporary file or a kept copy.
// A journal is plain text that anyone who can write in the folder may leave,
// so it is trusted with nothing else.
std::optional<std::filesystem::path> ForeignName(const CommitStep& step) {
    const std::string from = PathText(step.from);
    if (step.to.empty()) {
        return IsOwnOutputName(from) || IsOwnTemporaryName(from)
                   ? std::nullopt
                   : std::optional<std::filesystem::path>(step.from);
    }
    const std::string to = PathText(step.to);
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

// The journal in `folder`: nothing when there is none.
Expected<std::optional<Journal>> ReadJournal(const std::filesystem::path& folder) {
    const std::filesystem::path journal = folder / kCommitJournalName;
    if (!platform::Exists(journal)) {
        return std::optional<Journal>();
    }
    errno = 0;
    const platform::File file(platform::OpenFileStream(journal, "rb"));
    if (!file) {
        if (errno == ENOENT) {
            return std::optional<Journal>();
        }
        return ReadError(journal, SystemReason(errno != 0 ? errno : EIO));
    }
    std::string text;
    char block[4096];
    for (;;) {
        int failure = 0;
        const std::size_t got = platform::ReadFromFile(file.get(), block, sizeof block, failure);
        if (failure != 0) {
            return ReadError(journal, SystemReason(failure));
        }
        text.append(block, got);
        if (got < sizeof block || text.size() > kMaxJournalBytes) {
            break;
        }
    }
    std::optional<Journal> parsed = ParseJournal(text);
    if (!parsed) {
        return ReadError(journal,
                         "it is not a commit journal that Orrindale can read. Delete it and try "
                         "again");
    }
    if (const std::optional<std::filesystem::path> foreign = FirstForeignName(parsed->steps)) {
        return Error{ErrorCode::kCannotRead,
                     "Could not use the commit journal " + Quoted(journal) +
                         ": it names a file that Orrindale does not write (" + Quoted(*foreign) +
                         "). Delete the journal and try again."};
    }
    return std::optional<Journal>(std::move(*parsed));
}

// What a job could not do when a journal's step failed.
std::string_view UnfinishedJournal(JournalKind kind) {
    return kind == JournalKind::kPuttingBack
               ? "so the earlier files that a run in this folder replaced could not be put back"
               : "so the interrupted commit of an earlier run in this folder could not be "
                 "finished";
}

// Makes one step of a journal of `kind` in `folder`, waiting for a holder as
// a commit does.
Status MakeStep(const std::filesystem::path& folder, const CommitStep& step, JournalKind kind,
                const HeldFileWatch& watch) {
    const std::filesystem::path from = folder / step.from;
    const std::filesystem::path to = step.to.empty() ? std::filesystem::path() : folder / step.to;
    std::error_code ec;
    if (step.to.empty()) {
        ec = RetryWhileHeld([&] { return platform::RemoveFile(from); }, from, {}, watch);
    } else if (platform::Exists(from)) {
        ec = RetryWhileHeld([&] { return platform::MoveIntoPlace(from, to); }, from, to, watch);
    }
    if (!ec) {
        return Ok();
    }
    const std::filesystem::path& changed = step.to.empty() ? from : to;
    std::string reason;
    if (platform::IsFileInUse(ec)) {
        const std::filesystem::path held = HeldFileOf(from, to);
        reason = HeldReason(held) + ", " + std::string(UnfinishedJournal(kind)) +
                 (IsOurTemporaryFile(held) ? ". Try again in a moment"
                                           : ". Close it there and try again");
    } else {
        reason = SystemReason(ec) + ", " + std::string(UnfinishedJournal(kind));
    }
    return step.to.empty() ? RemoveError(changed, reason) : WriteError(changed, reason);
}

}  // namespace

Status WriteCommitJournal(const std::filesystem::path& folder, std::span<const CommitStep> steps,
                          JournalKind kind) {
    const std::filesystem::path journal = folder / kCommitJournalName;
    if (Status written = WriteFileAtomically(journal, JournalText(steps, kind)); !written) {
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
    const std::error_code ec = RetryWhileHeld([&] { return platform::RemoveFile(journal); },
                                              journal, {}, {}, kLeftoverPatience);
    if (ec) {
        return WriteError(journal, SystemReason(ec));
    }
    return Ok();
}

Expected<std::optional<JournalKind>> FinishInterruptedCommit(const std::filesystem::path& folder,
                                                             const HeldFileWatch& watch) {
    Expected<std::optional<Journal>> journal = ReadJournal(folder);
    if (!journal) {
        return journal.error();
    }
    if (!*journal) {
        return std::optional<JournalKind>();
    }
    const JournalKind kind = (*journal)->kind;
    std::vector<CommitStep> stillHeld;
    for (const CommitStep& step : (*journal)->steps) {
        if (Status made = MakeStep(folder, step, kind, watch); !made) {
            if (!step.to.empty() || !IsOurTemporaryFile(step.from)) {
                return made.error();
            }
            stillHeld.push_back(step);
        }
    }
    if (!stillHeld.empty()) {
        if (Status kept = WriteCommitJournal(folder, stillHeld, JournalKind::kCleanUp); !kept) {
            return kept.error();
        }
        return std::optional<JournalKind>(kind);
    }
    if (Status removed = RemoveCommitJournal(folder); !removed) {
        return removed.error();
    }
    return std::optional<JournalKind>(kind);
}

std::optional<std::vector<std::filesystem::path>> NamesInCommitJournal(
    const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    Expected<std::optional<Journal>> journal = ReadJournal(folder);
    if (!journal) {
        return std::nullopt;
    }
    if (*journal) {
        for (const CommitStep& step : (*journal)->steps) {
            names.push_back(step.from);
            if (!step.to.empty()) {
                names.push_back(step.to);
            }
        }
    }
    return names;
}

}  // namespace orrindale
