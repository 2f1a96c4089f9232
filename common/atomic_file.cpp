// Temporary file beside the target, synced and renamed over it when complete.
#include "common/atomic_file.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/commit_journal.h"
#include "common/file_error.h"
#include "common/platform.h"
#include "write_file_atomically.h"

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

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ignored;  // a path we can't look at is no folder in the way
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored));
}

// An earlier target kept under a temporary name while the new files go in.
struct KeptCopy {
    std::filesystem::path target;
    std::filesystem::path copy;  // empty when there was no earlier target
    CleanupRegistration cleanup;
};

// Makes a KeptCopy of `target` under a free temporary name. A target that
// the commit removes (`removal`) is named as one that could not be removed.
Expected<KeptCopy> KeepEarlierTarget(const std::filesystem::path& target, bool removal) {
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
        ec = platform::KeepCopy(target, copy);
        if (!ec) {
            kept.copy = copy;
            kept.cleanup = std::move(cleanup);
            return kept;
        }
        if (ec != std::errc::file_exists) {
            break;
        }
    }
    return removal ? RemoveError(target, ec) : WriteError(target, ec);
}

// The error for a target that could not be replaced or removed. A file held open by
// another program is the case users meet most (the last results still open in
// Excel): they are told what to do, and that their earlier file is intact.
Error ReplaceError(const std::filesystem::path& target, const std::error_code& ec, bool removal) {
    const std::string reason = platform::IsFileInUse(ec)
                                   ? "it is open in another program. Close it there and try "
                                     "again; the earlier file is unchanged"
                                   : SystemReason(ec);
    return removal ? RemoveError(target, reason, ec) : WriteError(target, reason, ec);
}

void RemoveKeptCopies(const std::vector<KeptCopy>& kept) noexcept {
    for (const KeptCopy& entry : kept) {
        if (!entry.copy.empty()) {
            // A copy we can't remove is a stale temporary file, which the
            // next run in this folder removes.
            (void)platform::RemoveFile(entry.copy);
        }
    }
}

// Puts back the first `count` targets of `kept` as they were before the commit.
void RestoreTargets(const std::vector<KeptCopy>& kept, std::size_t count) noexcept {
    for (std::size_t k = 0; k < count; ++k) {
        const KeptCopy& entry = kept[k];
        // Best effort: the caller reports the failure that brought us here.
        if (entry.copy.empty()) {
            (void)platform::RemoveFile(entry.target);
        } else {
            (void)platform::ReplaceFile(entry.copy, entry.target);
        }
    }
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
        if (IsFolder(file->Target())) {
            return WriteError(file->Target(), "a folder of that name is in the way");
        }
        if (Status finished = file->Finish(); !finished) {
            return finished;
        }
    }
    for (const std::filesystem::path& removal : removals) {
        if (IsFolder(removal)) {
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

// A copy of the target of every change but the last, which needs none: once
// it is made, nothing is left to fail. On failure no copy is left.
Expected<std::vector<KeptCopy>> KeepEarlierTargets(const std::vector<Change>& changes) {
    std::vector<KeptCopy> kept;
    kept.reserve(changes.size());
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        Expected<KeptCopy> copy = KeepEarlierTarget(*changes[k].target, changes[k].file == nullptr);
        if (!copy) {
            RemoveKeptCopies(kept);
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
            RemoveKeptCopies(kept);
            return journaled.error();
        }
    }
    return journalFolder;
}

// How far MakeChanges came: the changes made, and the failure of the next one.
struct ChangesMade {
    std::size_t count = 0;
    std::error_code failure;
};

// Renames each file over its target, or removes the target, in order,
// stopping at the first change that fails. `placed` is told of each file
// once it is in place.
ChangesMade MakeChanges(const std::vector<Change>& changes,
                        const std::function<void(TemporaryFile&)>& placed) {
    ChangesMade made;
    for (const Change& change : changes) {
        made.failure = change.file != nullptr
                           ? platform::ReplaceFile(change.file->Path(), *change.target)
                           : platform::RemoveFile(*change.target);
        if (made.failure) {
            return made;
        }
        if (change.file != nullptr) {
            placed(*change.file);
        }
        ++made.count;
    }
    return made;
}

// Puts back the targets of the first `made` changes and removes the kept
// copies, after a change failed.
void UndoChanges(const std::vector<Change>& changes, const std::vector<KeptCopy>& kept,
                 std::size_t made, const std::optional<std::filesystem::path>& journalFolder) {
    if (journalFolder) {
        // Journaled too, so a kill while putting back can't leave the
        // earlier journal to finish a commit that was given up.
        if (!WriteCommitJournal(*journalFolder, BackwardSteps(changes, kept, made))) {
            (void)platform::RemoveFile(*journalFolder / kCommitJournalName);
        }
    }
    RestoreTargets(kept, made);
    RemoveKeptCopies(kept);
}

// Removes the journal of a commit that is over. After a failure the earlier
// targets are back; after success a journal that stays only makes the next
// job find every step done.
void EndJournal(const std::optional<std::filesystem::path>& journalFolder) {
    if (journalFolder) {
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
        if (!IsHexDigit(c)) {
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
      m_finished(other.m_finished) {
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
        other.m_path.clear();
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

void TemporaryFile::Discard() noexcept {
    m_file.reset();
    if (!m_path.empty()) {
        // Nothing more can be done about a leftover here; the next run in
        // this folder removes stale temporary files.
        (void)platform::RemoveFile(m_path);
    }
    m_path.clear();
    m_cleanup = CleanupRegistration();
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
        if (std::FILE* file = platform::OpenFile(path, "w+bx")) {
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
    if (!platform::WriteFile(m_file.get(), bytes)) {
        m_writeErrno = errno != 0 ? errno : EIO;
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
    return platform::ReadFile(m_file.get(), buffer, size, failure);
}

void TemporaryFile::CloseStream() {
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
        // Another writer filled the file by its name; open it again to sync it.
        errno = 0;
        m_file.reset(platform::OpenFile(m_path, "r+b"));
        if (!m_file) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
    }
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

Status TemporaryFile::Commit() {
    return CommitTogether({this});
}

Status TemporaryFile::CommitTogether(std::initializer_list<TemporaryFile*> files) {
    return CommitTogether(std::span<TemporaryFile* const>(files.begin(), files.size()), {});
}

Status TemporaryFile::CommitTogether(std::span<TemporaryFile* const> files,
                                     std::span<const std::filesystem::path> removals) {
    const auto discardAll = [&files] {
        for (TemporaryFile* file : files) {
            file->Discard();
        }
    };
    if (Status ready = FinishForCommit(files, removals); !ready) {
        discardAll();
        return ready;
    }
    const std::vector<Change> changes = OrderChanges(files, removals);
    const Expected<std::vector<KeptCopy>> kept = KeepEarlierTargets(changes);
    if (!kept) {
        discardAll();
        return kept.error();
    }
    // From here on an interrupt waits for the commit to end, and a commit of
    // several files is journaled: a kill or a power cut half-way leaves the
    // next job in the folder the steps to finish it.
    InterruptHold hold;
    const Expected<std::optional<std::filesystem::path>> journalFolder =
        StartJournal(changes, *kept);
    if (!journalFolder) {
        discardAll();
        return journalFolder.error();
    }
    const ChangesMade made = MakeChanges(changes, [](TemporaryFile& file) {
        file.m_path.clear();
        file.m_cleanup = CleanupRegistration();
    });
    if (made.failure) {
        UndoChanges(changes, *kept, made.count, *journalFolder);
        discardAll();
        EndJournal(*journalFolder);
        const Change& failed = changes[made.count];
        return ReplaceError(*failed.target, made.failure, failed.file == nullptr);
    }
    RemoveKeptCopies(*kept);
    EndJournal(*journalFolder);
    return Ok();
}

Status WriteFileAtomically(const std::filesystem::path& target, std::string_view content) {
    Expected<TemporaryFile> file = TemporaryFile::CreateBeside(target);
    if (!file) {
        return file.error();
    }
    file->Write(content);
    return file->Commit();
}

}  // namespace orrindale
