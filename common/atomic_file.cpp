// Temporary file beside the target, synced and renamed over it when complete.
#include "common/atomic_file.h"

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/file_error.h"
#include "common/platform.h"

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

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// An earlier target kept under a temporary name while the new files go in.
struct KeptCopy {
    std::filesystem::path target;
    std::filesystem::path copy;  // empty when there was no earlier target
    CleanupRegistration cleanup;
};

// Makes a KeptCopy of `target` under a free temporary name.
Expected<KeptCopy> KeepEarlierTarget(const std::filesystem::path& target) {
    KeptCopy kept{target, {}, {}};
    if (!Exists(target)) {
        return kept;
    }
    std::random_device entropy;
    std::error_code ec;
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::filesystem::path copy = TemporaryNameFor(target, entropy());
        ec = platform::KeepCopy(target, copy);
        if (!ec) {
            kept.copy = copy;
            kept.cleanup = CleanupRegistration(copy);
            return kept;
        }
        if (ec != std::errc::file_exists) {
            break;
        }
    }
    return WriteError(target, SystemReason(ec));
}

// The error for a target that could not be replaced or removed. A file held open by
// another program is the case users meet most (the last results still open in
// Excel): they are told what to do, and that their earlier file is intact.
Error ReplaceError(const std::filesystem::path& target, const std::error_code& ec) {
    if (platform::IsFileInUse(ec)) {
        return WriteError(target,
                          "it is open in another program. Close it there and try again; the "
                          "earlier file is unchanged");
    }
    return WriteError(target, SystemReason(ec));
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

bool IsTemporaryNameFor(std::string_view name, std::string_view outputName) {
    const std::optional<std::string_view> output = OutputOfTemporaryName(name);
    return output && *output == outputName;
}

TemporaryFile::TemporaryFile(std::filesystem::path target, std::filesystem::path path,
                             std::FILE* file)
    : m_target(std::move(target)), m_path(std::move(path)), m_cleanup(m_path), m_file(file) {}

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
        errno = 0;
        if (std::FILE* file = platform::OpenFile(path, "w+bx")) {
            return TemporaryFile(target, std::move(path), file);
        }
        lastErrno = errno;
        if (lastErrno != EEXIST) {
            break;
        }
    }
    return WriteError(target, SystemReason(lastErrno));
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
        return WriteError(m_target, SystemReason(failure));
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
    for (TemporaryFile* file : files) {
        if (IsFolder(file->m_target)) {
            discardAll();
            return WriteError(file->m_target, "a folder of that name is in the way");
        }
        if (Status finished = file->Finish(); !finished) {
            discardAll();
            return finished;
        }
    }
    for (const std::filesystem::path& removal : removals) {
        if (IsFolder(removal)) {
            discardAll();
            return WriteError(removal, "it is a folder, not a file to remove");
        }
    }

    // The order of the changes: every file but the last, the removals, then
    // the last file. A null file stands for a removal.
    struct Change {
        TemporaryFile* file;
        const std::filesystem::path* target;
    };
    std::vector<Change> changes;
    changes.reserve(files.size() + removals.size());
    for (std::size_t k = 0; k + 1 < files.size(); ++k) {
        changes.push_back({files[k], &files[k]->m_target});
    }
    for (const std::filesystem::path& removal : removals) {
        changes.push_back({nullptr, &removal});
    }
    if (!files.empty()) {
        changes.push_back({files.back(), &files.back()->m_target});
    }

    // The last change needs no copy: once it is made, nothing is left to fail.
    std::vector<KeptCopy> kept;
    kept.reserve(changes.size());
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        Expected<KeptCopy> copy = KeepEarlierTarget(*changes[k].target);
        if (!copy) {
            RemoveKeptCopies(kept);
            discardAll();
            return copy.error();
        }
        kept.push_back(std::move(*copy));
    }

    std::size_t made = 0;
    for (const Change& change : changes) {
        const std::error_code ec = change.file != nullptr
                                       ? platform::ReplaceFile(change.file->m_path, *change.target)
                                       : platform::RemoveFile(*change.target);
        if (ec) {
            RestoreTargets(kept, made);
            RemoveKeptCopies(kept);
            discardAll();
            return ReplaceError(*change.target, ec);
        }
        if (change.file != nullptr) {
            change.file->m_path.clear();
            change.file->m_cleanup = CleanupRegistration();
        }
        ++made;
    }
    RemoveKeptCopies(kept);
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
