// Temporary file beside the target, synced and renamed over it when complete.
#include "safe_output/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/commit_journal.h"

namespace orrindale {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kSaltDigits = 8;

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, unsigned salt) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix = ".";
    for (int shift = 28; shift >= 0; shift -= 4) {
        suffix += kHex[(salt >> shift) & 0xFU];
    }
    std::filesystem::path name = target;
    name += suffix + std::string(kTemporarySuffix);
    return name;
}

bool IsLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// An earlier target kept under a temporary name while the new files go in.
struct KeptCopy {
    std::filesystem::path target;
    std::filesystem::path copy;  // empty when there was no earlier target
    CleanupRegistration cleanup;
    bool neededLater = false;  // could not be put back: the next job puts it back
};

// Makes a KeptCopy of `target` under a free temporary name. A target that
// the commit removes (`removal`) is named as one that could not be removed.
Expected<KeptCopy> KeepEarlierTarget(const std::filesystem::path& target, bool removal,
                                     const HeldFileWatch& watch) {
    KeptCopy kept{target, {}, {}};
    if (!platform::Exists(target)) {
        return kept;
    }
    std::random_device entropy;
    std::error_code ec;
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::filesystem::path copy = TemporaryNameFor(target, entropy());
        CleanupRegistration cleanup(copy);
        ec = RetryWhileHeld([&] { return platform::KeepCopy(target, copy); }, target, {}, watch);
        if (!ec) {
            kept.copy = copy;
            kept.cleanup = std::move(cleanup);
            return kept;
        }
        if (ec != std::errc::file_exists) {
            break;
        }
    }
    if (platform::IsFileInUse(ec)) {
        return HeldFileError(target, target, removal);
    }
    return removal ? RemoveError(target, ec) : WriteError(target, ec);
}

// Deletes the kept copies that are not needed later, waiting a little for
// holders; returns the ones still there.
std::vector<std::filesystem::path> RemoveKeptCopies(const std::vector<KeptCopy>& kept) {
    std::vector<std::filesystem::path> left;
    for (const KeptCopy& entry : kept) {
        if (!entry.copy.empty() && !entry.neededLater &&
            RetryWhileHeld([&] { return platform::RemoveFile(entry.copy); }, entry.copy, {}, {},
                           kLeftoverPatience)) {
            left.push_back(entry.copy);
        }
    }
    return left;
}

// One change of a commit: a file put in the place of its target, or (with no
// file) the deletion of the target.
struct Change {
    TemporaryFile* file;
    const std::filesystem::path* target;
};

// The folder for the journal of `changes`: none for a single change, which
// one rename makes at once, nor for changes spread over several folders.
std::optional<std::filesystem::path> JournalFolder(const std::vector<Change>& changes) {
    if (changes.size() < 2) {
        return std::nullopt;
    }
    std::filesystem::path folder = changes.front().target->parent_path();
    for (const Change& change : changes) {
        if (change.target->parent_path() != folder) {
            return std::nullopt;
        }
    }
    return folder;
}

// The steps that make every change, then delete the kept copies.
std::vector<CommitStep> ForwardSteps(const std::vector<Change>& changes,
                                     const std::vector<KeptCopy>& kept) {
    std::vector<CommitStep> steps;
    for (const Change& change : changes) {
        if (change.file != nullptr) {
            steps.push_back({change.file->Path().filename(), change.target->filename()});
        } else {
            steps.push_back({change.target->filename(), {}});
        }
    }
    for (const KeptCopy& entry : kept) {
        if (!entry.copy.empty()) {
            steps.push_back({entry.copy.filename(), {}});
        }
    }
    return steps;
}

// The steps that undo the first `made` changes and delete every temporary
// file and kept copy left.
std::vector<CommitStep> BackwardSteps(const std::vector<Change>& changes,
                                      const std::vector<KeptCopy>& kept, std::size_t made) {
    std::vector<CommitStep> steps;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const KeptCopy& entry = kept[k];
        if (k < made) {
            steps.push_back(entry.copy.empty()
                                ? CommitStep{entry.target.filename(), {}}
                                : CommitStep{entry.copy.filename(), entry.target.filename()});
        } else if (!entry.copy.empty()) {
            steps.push_back({entry.copy.filename(), {}});
        }
    }
    for (const Change& change : changes) {
        if (change.file != nullptr && !change.file->Path().empty()) {
            steps.push_back({change.file->Path().filename(), {}});
        }
    }
    return steps;
}

// Files that can't be committed: a target, or a removal, that is a folder,
// or a file that fails to finish.
Status FinishForCommit(std::span<TemporaryFile* const> files,
                       std::span<const std::filesystem::path> removals) {
    for (TemporaryFile* file : files) {
        if (platform::IsFolderItself(file->Target())) {
            return WriteError(file->Target(), "a folder of that name is in the way");
        }
        if (Status finished = file->Finish(); !finished) {
            return finished;
        }
    }
    for (const std::filesystem::path& removal : removals) {
        if (platform::IsFolderItself(removal)) {
            return RemoveError(removal, "it is a folder, not a file");
        }
    }
    return Ok();
}

// The order of the changes: every file but the last, the removals, then
// the last file.
std::vector<Change> OrderChanges(std::span<TemporaryFile* const> files,
                                 std::span<const std::filesystem::path> removals) {
    std::vector<Change> changes;
    changes.reserve(files.size() + removals.size());
    for (std::size_t k = 0; k + 1 < files.size(); ++k) {
        changes.push_back({files[k], &files[k]->Target()});
    }
    for (const std::filesystem::path& removal : removals) {
        changes.push_back({nullptr, &removal});
    }
    if (!files.empty()) {
        changes.push_back({files.back(), &files.back()->Target()});
    }
    return changes;
}

// The first file of `changes` that another program holds so that the
// change can't be made: a target, or a new file; empty when none is.
std::filesystem::path HeldFileAmong(const std::vector<Change>& changes) {
    for (const Change& change : changes) {
        if (platform::IsHeldOpen(*change.target)) {
            return *change.target;
        }
        if (change.file != nullptr && platform::IsHeldOpen(change.file->Path())) {
            return change.file->Path();
        }
    }
    return {};
}

// Waits until no program holds a file of `changes`, asking the watch whether
// to wait again each time the wait runs out. Nothing has changed yet, so
// giving up here leaves every earlier file as it was.
Status WaitUntilFree(const std::vector<Change>& changes, const HeldFileWatch& watch) {
    for (;;) {
        const std::filesystem::path held =
            WaitWhileHeld([&changes] { return HeldFileAmong(changes); }, watch, watch.patience);
        if (held.empty()) {
            return Ok();
        }
        const auto concerned = std::find_if(changes.begin(), changes.end(), [&](const Change& c) {
            return *c.target == held || (c.file != nullptr && c.file->Path() == held);
        });
        const Error error = HeldFileError(*concerned->target, held, concerned->file == nullptr);
        if (!watch.tryAgain || !watch.tryAgain(error)) {
            return error;
        }
    }
}

// A copy of the target of every change but the last, which needs none: once
// it is made, nothing is left to fail. On failure no copy is left.
Expected<std::vector<KeptCopy>> KeepEarlierTargets(const std::vector<Change>& changes,
                                                   const HeldFileWatch& watch) {
    std::vector<KeptCopy> kept;
    kept.reserve(changes.size());
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        Expected<KeptCopy> copy =
            KeepEarlierTarget(*changes[k].target, changes[k].file == nullptr, watch);
        if (!copy) {
            (void)RemoveKeptCopies(kept);
            return copy.error();
        }
        kept.push_back(std::move(*copy));
    }
    return kept;
}

// Writes the journal of a commit of several changes in one folder, and says
// which folder that is; nothing for a commit that takes no journal. On
// failure the kept copies are removed.
Expected<std::optional<std::filesystem::path>> StartJournal(const std::vector<Change>& changes,
                                                            const std::vector<KeptCopy>& kept) {
    std::optional<std::filesystem::path> journalFolder = JournalFolder(changes);
    if (journalFolder) {
        if (Status journaled = WriteCommitJournal(*journalFolder, ForwardSteps(changes, kept));
            !journaled) {
            (void)RemoveKeptCopies(kept);
            return journaled.error();
        }
    }
    return journalFolder;
}

// How far MakeChanges came: the changes made, and the failure of the next
// one, with the file that stopped it when another program holds it.
struct ChangesMade {
    std::size_t count = 0;
    std::error_code failure;
    std::filesystem::path held;
};

// Renames each file over its target, or removes the target, in order,
// stopping at the first change that fails even after waiting for a holder.
// `placed` is told of each file once it is in place.
ChangesMade MakeChanges(const std::vector<Change>& changes, const HeldFileWatch& watch,
                        const std::function<void(TemporaryFile&)>& placed) {
    ChangesMade made;
    for (const Change& change : changes) {
        const std::filesystem::path& file =
            change.file != nullptr ? change.file->Path() : *change.target;
        const std::filesystem::path other =
            change.file != nullptr ? *change.target : std::filesystem::path();
        made.failure = RetryWhileHeld(
            [&] {
                return change.file != nullptr ? platform::MoveIntoPlace(file, *change.target)
                                              : platform::RemoveFile(*change.target);
            },
            file, other, watch);
        if (made.failure) {
            // Asked now, while the holder still has the file.
            if (platform::IsFileInUse(made.failure)) {
                made.held = HeldFileOf(file, other);
            }
            return made;
        }
        if (change.file != nullptr) {
            placed(*change.file);
        }
        ++made.count;
    }
    return made;
}

// An earlier target that could not be put back, and why.
struct NotPutBack {
    std::filesystem::path target;
    std::error_code failure;
};

// Puts back the targets of the first `made` changes as they were before the
// commit, each waiting for a holder as a change does. A target that still
// can't be put back keeps its kept copy, no longer deleted on an interrupt.
std::vector<NotPutBack> RestoreTargets(std::vector<KeptCopy>& kept, std::size_t made,
                                       const HeldFileWatch& watch) {
    std::vector<NotPutBack> notBack;
    for (std::size_t k = 0; k < made; ++k) {
        KeptCopy& entry = kept[k];
        const std::error_code failure =
            entry.copy.empty()
                ? RetryWhileHeld([&] { return platform::RemoveFile(entry.target); }, entry.target,
                                 {}, watch)
                : RetryWhileHeld([&] { return platform::MoveIntoPlace(entry.copy, entry.target); },
                                 entry.copy, entry.target, watch);
        if (failure) {
            notBack.push_back({entry.target, failure});
            entry.neededLater = true;
            entry.cleanup = CleanupRegistration();
        }
    }
    return notBack;
}

// The words for the targets of `notBack` after a change failed for `failed`.
std::string NotPutBackText(const std::vector<NotPutBack>& notBack, const ChangesMade& failed) {
    std::string text;
    for (const NotPutBack& entry : notBack) {
        if (!text.empty()) {
            text += "; ";
        }
        text += Quoted(entry.target);
        if (!platform::IsFileInUse(entry.failure)) {
            text += " could not be put back (" + SystemReason(entry.failure) + ")";
        } else if (!failed.held.empty()) {
            text += " is held too";
        } else {
            text += " is held by another program";
        }
    }
    return text;
}

// The error of a commit whose change `failed` could not be made. When every
// earlier target is back, it says what stopped the change; otherwise it says
// what is not back and that the next job puts it back (`journaled`), for a
// folder must not be left to look like one run's set of files.
Error FailedCommitError(const Change& change, const ChangesMade& failed,
                        const std::vector<NotPutBack>& notBack, bool journaled) {
    const bool removal = change.file == nullptr;
    if (notBack.empty()) {
        if (!failed.held.empty()) {
            return HeldFileError(*change.target, failed.held, removal);
        }
        return removal ? RemoveError(*change.target, failed.failure)
                       : WriteError(*change.target, failed.failure);
    }
    const bool anyHeld = !failed.held.empty() ||
                         std::any_of(notBack.begin(), notBack.end(), [](const NotPutBack& entry) {
                             return platform::IsFileInUse(entry.failure);
                         });
    std::string reason =
        failed.held.empty() ? SystemReason(failed.failure) : HeldReason(failed.held);
    reason += ". The earlier files are not all back yet: " + NotPutBackText(notBack, failed) + ". ";
    if (journaled) {
        reason += anyHeld ? "Close the other program and run Orrindale again on this folder"
                          : "Run Orrindale again on this folder";
        reason += ": it puts the earlier files back before anything else";
    } else {
        reason +=
            "Each earlier file is kept beside it under its name followed by a number and "
            "\".tmp\": give it its name back";
    }
    return removal ? RemoveError(*change.target, reason) : WriteError(*change.target, reason);
}

// The folder of `files`, all in one folder; nothing when there are none or
// they are spread over several.
std::optional<std::filesystem::path> FolderOfAll(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) {
        return std::nullopt;
    }
    for (const std::filesystem::path& file : files) {
        if (file.parent_path() != files.front().parent_path()) {
            return std::nullopt;
        }
    }
    return files.front().parent_path();
}

// Ends the journal of a commit that is over, leaving in `folder` a journal
// of the temporary files and kept copies that could not be removed, so that
// the next job there removes them at once. With `journalLeftovers` false (a
// journal's own commit) they are left to the clean-up of stale files.
void EndJournal(const std::optional<std::filesystem::path>& journalFolder,
                const std::vector<std::filesystem::path>& leftovers, bool journalLeftovers) {
    const std::optional<std::filesystem::path> leftoverFolder =
        journalLeftovers ? FolderOfAll(leftovers) : std::nullopt;
    if (leftoverFolder) {
        std::vector<CommitStep> removals;
        for (const std::filesystem::path& leftover : leftovers) {
            removals.push_back({leftover.filename(), {}});
        }
        // Replaces the commit's own journal, whose steps are all made.
        if (WriteCommitJournal(*leftoverFolder, removals, JournalKind::kCleanUp)) {
            if (journalFolder && *journalFolder != *leftoverFolder) {
                (void)RemoveCommitJournal(*journalFolder);
            }
            return;
        }
    }
    if (journalFolder) {
        // After a failure the earlier targets are back; after success a
        // journal that stays only makes the next job find every step done.
        (void)RemoveCommitJournal(*journalFolder);
    }
}

}  // namespace

std::optional<std::string_view> OutputOfTemporaryName(std::string_view name) {
    const std::size_t tail = 1 + kSaltDigits + kTemporarySuffix.size();
    if (name.size() <= tail || !name.ends_with(kTemporarySuffix) ||
        name[name.size() - tail] != '.') {
        return std::nullopt;
    }
    const std::string_view salt = name.substr(name.size() - tail + 1, kSaltDigits);
    for (const char c : salt) {
        if (!IsLowerHexDigit(c)) {
            return std::nullopt;
        }
    }
    return name.substr(0, name.size() - tail);
}

TemporaryFile::TemporaryFile(std::filesystem::path target, std::filesystem::path path,
                             CleanupRegistration cleanup, std::FILE* file)
    : m_target(std::move(target)),
      m_path(std::move(path)),
      m_cleanup(std::move(cleanup)),
      m_file(file) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_path(std::move(other.m_path)),
      m_cleanup(std::move(other.m_cleanup)),
      m_file(std::move(other.m_file)),
      m_writeErrno(other.m_writeErrno),
      m_writtenByName(other.m_writtenByName),
      m_finished(other.m_finished),
      m_backgroundSync(std::move(other.m_backgroundSync)),
      m_unpushedBytes(other.m_unpushedBytes) {
    other.m_path.clear();
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_path = std::move(other.m_path);
        m_cleanup = std::move(other.m_cleanup);
        m_file = std::move(other.m_file);
        m_writeErrno = other.m_writeErrno;
        m_writtenByName = other.m_writtenByName;
        m_finished = other.m_finished;
        m_backgroundSync = std::move(other.m_backgroundSync);
        m_unpushedBytes = other.m_unpushedBytes;
        other.m_path.clear();
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

void TemporaryFile::StopBackgroundSync() noexcept {
    if (m_backgroundSync) {
        const int failure = m_backgroundSync->Stop();
        m_backgroundSync.reset();
        if (m_writeErrno == 0) {
            m_writeErrno = failure;
        }
    }
}

std::filesystem::path TemporaryFile::Discard() noexcept {
    StopBackgroundSync();
    m_file.reset();
    std::filesystem::path left;
    if (!m_path.empty()) {
        // A holder that won't let go leaves the file to the clean-up of the
        // next job in this folder: named in its journal by a commit, found
        // stale an hour on otherwise.
        try {
            if (RetryWhileHeld([this] { return platform::RemoveFile(m_path); }, m_path, {}, {},
                               kLeftoverPatience)) {
                left = m_path;
            }
        } catch (const std::bad_alloc&) {
            left = m_path;
        }
    }
    m_path.clear();
    m_cleanup = CleanupRegistration();
    return left;
}

Expected<TemporaryFile> TemporaryFile::CreateBeside(const std::filesystem::path& target) {
    std::random_device entropy;
    // The create is exclusive, so we never write into someone else's file; a
    // name that is taken is simply retried with another salt. The file is
    // open for reading too, for the working files that are read back.
    constexpr int kAttempts = 16;
    int lastErrno = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path path = TemporaryNameFor(target, entropy());
        CleanupRegistration cleanup(path);
        errno = 0;
        if (std::FILE* file = platform::OpenFileStream(path, "w+bx")) {
            return TemporaryFile(target, std::move(path), std::move(cleanup), file);
        }
        lastErrno = errno;
        if (lastErrno != EEXIST) {
            break;
        }
    }
    return WriteError(target, FromErrno(lastErrno));
}

void TemporaryFile::Write(std::string_view bytes) {
    if (m_writeErrno != 0 || !m_file || bytes.empty()) {
        return;
    }
    if (!platform::WriteToFile(m_file.get(), bytes)) {
        m_writeErrno = errno != 0 ? errno : EIO;
        return;
    }
    // Each push syncs what came since the last: small enough that the
    // file's last sync finds little left, large enough that the syncs don't
    // crowd the disk.
    constexpr std::size_t kPushBytes = 512 * 1024;
    m_unpushedBytes += bytes.size();
    if (m_unpushedBytes >= kPushBytes) {
        m_unpushedBytes = 0;
        if (!m_backgroundSync) {
            m_backgroundSync = std::make_unique<platform::BackgroundSync>(m_file.get());
        }
        m_backgroundSync->Push();
    }
}

std::error_code TemporaryFile::Rewind() {
    if (m_writeErrno != 0) {
        return {m_writeErrno, std::generic_category()};
    }
    if (!m_file) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    errno = 0;
    if (!platform::SeekFile(m_file.get(), 0)) {
        return {errno != 0 ? errno : EIO, std::generic_category()};
    }
    return {};
}

std::size_t TemporaryFile::Read(char* buffer, std::size_t size, int& failure) {
    if (!m_file) {
        failure = EBADF;
        return 0;
    }
    return platform::ReadFromFile(m_file.get(), buffer, size, failure);
}

void TemporaryFile::CloseStream() {
    StopBackgroundSync();
    if (m_file) {
        errno = 0;
        if (!platform::CloseFile(m_file.release()) && m_writeErrno == 0) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
    }
    m_writtenByName = true;
}

Status TemporaryFile::Finish() {
    if (m_path.empty()) {
        return WriteError(m_target, "the file was already discarded");
    }
    if (m_finished) {
        return Ok();
    }
    if (m_writtenByName && m_writeErrno == 0) {
        // Another writer filled the file by its name; open it again to sync
        // it, once a virus scanner that looks at the file it closed lets go.
        int failure = 0;
        const std::filesystem::path held = WaitWhileHeld(
            [this, &failure] {
                errno = 0;
                m_file.reset(platform::OpenFileStream(m_path, "r+b"));
                failure = errno != 0 ? errno : EIO;
                return !m_file && platform::IsHeldOpen(m_path) ? m_path : std::filesystem::path();
            },
            {}, kHeldPatience);
        if (!held.empty()) {
            Discard();
            return HeldFileError(m_target, held, false);
        }
        if (!m_file) {
            m_writeErrno = failure;
        }
    }
    StopBackgroundSync();
    if (m_file && m_writeErrno == 0) {
        if (const std::error_code ec = platform::CopyPermissions(m_target, m_file.get())) {
            m_writeErrno = ec.value();
        }
    }
    if (m_file) {
        errno = 0;
        if (m_writeErrno == 0 && !platform::FlushToDisk(m_file.get())) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
        // Closing can report a failure of its own (delayed allocation on NFS).
        errno = 0;
        if (!platform::CloseFile(m_file.release()) && m_writeErrno == 0) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
    }
    if (m_writeErrno != 0) {
        const int failure = m_writeErrno;
        Discard();
        return WriteError(m_target, FromErrno(failure));
    }
    m_finished = true;
    return Ok();
}

Status TemporaryFile::Commit(const HeldFileWatch& watch) {
    TemporaryFile* const self = this;
    return CommitFiles(std::span<TemporaryFile* const>(&self, 1), {}, watch, true);
}

Status TemporaryFile::CommitTogether(std::initializer_list<TemporaryFile*> files) {
    return CommitTogether(std::span<TemporaryFile* const>(files.begin(), files.size()), {});
}

Status TemporaryFile::CommitTogether(std::span<TemporaryFile* const> files,
                                     std::span<const std::filesystem::path> removals,
                                     const HeldFileWatch& watch) {
    return CommitFiles(files, removals, watch, true);
}

Status TemporaryFile::CommitFiles(std::span<TemporaryFile* const> files,
                                  std::span<const std::filesystem::path> removals,
                                  const HeldFileWatch& watch, bool journalLeftovers) {
    const auto discardAll = [&files] {
        std::vector<std::filesystem::path> left;
        for (TemporaryFile* file : files) {
            if (std::filesystem::path path = file->Discard(); !path.empty()) {
                left.push_back(std::move(path));
            }
        }
        return left;
    };
    const auto giveUp = [&](const Error& error) {
        EndJournal(std::nullopt, discardAll(), journalLeftovers);
        return error;
    };
    if (Status ready = FinishForCommit(files, removals); !ready) {
        return giveUp(ready.error());
    }
    const std::vector<Change> changes = OrderChanges(files, removals);
    if (Status free = WaitUntilFree(changes, watch); !free) {
        return giveUp(free.error());
    }
    Expected<std::vector<KeptCopy>> kept = KeepEarlierTargets(changes, watch);
    if (!kept) {
        return giveUp(kept.error());
    }
    // From here on an interrupt waits for the commit to end, and a commit of
    // several files is journaled: a kill or a power cut half-way leaves the
    // next job in the folder the steps to finish it.
    InterruptHold hold;
    const Expected<std::optional<std::filesystem::path>> journalFolder =
        StartJournal(changes, *kept);
    if (!journalFolder) {
        return giveUp(journalFolder.error());
    }
    const ChangesMade made = MakeChanges(changes, watch, [](TemporaryFile& file) {
        file.m_path.clear();
        file.m_cleanup = CleanupRegistration();
    });
    if (!made.failure) {
        EndJournal(*journalFolder, RemoveKeptCopies(*kept), journalLeftovers);
        return Ok();
    }
    // Journaled too, so that a kill while putting back can't leave the
    // forward journal to finish a commit that was given up.
    bool journaled = false;
    if (*journalFolder) {
        journaled = WriteCommitJournal(**journalFolder, BackwardSteps(changes, *kept, made.count),
                                       JournalKind::kPuttingBack)
                        .has_value();
        if (!journaled) {
            (void)platform::RemoveFile(**journalFolder / kCommitJournalName);
        }
    }
    const std::vector<NotPutBack> notBack = RestoreTargets(*kept, made.count, watch);
    std::vector<std::filesystem::path> leftovers = RemoveKeptCopies(*kept);
    for (std::filesystem::path& left : discardAll()) {
        leftovers.push_back(std::move(left));
    }
    const Error error = FailedCommitError(changes[made.count], made, notBack, journaled);
    if (notBack.empty() || !journaled) {
        EndJournal(*journalFolder, leftovers, journalLeftovers);
    }
    // Otherwise the journal of the steps back stays for the next job.
    return error;
}

}  // namespace orrindale
