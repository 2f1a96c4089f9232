// Temporary file beside the target, synced and renamed over it when complete.
#include "common/atomic_file.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/file_error.h"
#include "platform.h"

namespace orrindale {
namespace {

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, unsigned salt) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix = ".";
    for (int shift = 28; shift >= 0; shift -= 4) {
        suffix += kHex[(salt >> shift) & 0xFU];
    }
    std::filesystem::path name = target;
    name += suffix + ".tmp";
    return name;
}

}  // namespace

TemporaryFile::TemporaryFile(std::filesystem::path target, std::filesystem::path path,
                             std::FILE* file)
    : m_target(std::move(target)), m_path(std::move(path)), m_file(file) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_path(std::move(other.m_path)),
      m_file(std::move(other.m_file)),
      m_writeErrno(other.m_writeErrno),
      m_writtenByName(other.m_writtenByName),
      m_committed(other.m_committed) {
    other.m_path.clear();
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_path = std::move(other.m_path);
        m_file = std::move(other.m_file);
        m_writeErrno = other.m_writeErrno;
        m_writtenByName = other.m_writtenByName;
        m_committed = other.m_committed;
        other.m_path.clear();
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    Discard();
}

void TemporaryFile::Discard() noexcept {
    m_file.reset();
    if (!m_committed && !m_path.empty()) {
        std::error_code ignored;  // nothing more can be done about a leftover here
        std::filesystem::remove(m_path, ignored);
    }
    m_path.clear();
}

Expected<TemporaryFile> TemporaryFile::CreateBeside(const std::filesystem::path& target) {
    std::random_device entropy;
    // "x" makes the open exclusive, so we never write into someone else's file;
    // a name that is taken is simply retried with another salt.
    constexpr int kAttempts = 16;
    int lastErrno = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path path = TemporaryNameFor(target, entropy());
        errno = 0;
        if (std::FILE* file = platform::OpenFile(path, "wbx")) {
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
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size()) {
        m_writeErrno = errno != 0 ? errno : EIO;
    }
}

void TemporaryFile::CloseStream() {
    m_file.reset();
}

Status TemporaryFile::Finish() {
    if (m_writtenByName && m_writeErrno == 0) {
        m_writtenByName = false;
        errno = 0;
        m_file.reset(platform::OpenFile(m_path, "r+b"));
        if (!m_file) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
    }
    if (m_file) {
        errno = 0;
        if (m_writeErrno == 0 && !platform::FlushToDisk(m_file.get())) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
        // fclose can report a failure of its own (delayed allocation on NFS).
        if (std::fclose(m_file.release()) != 0 && m_writeErrno == 0) {
            m_writeErrno = errno != 0 ? errno : EIO;
        }
    }
    if (m_writeErrno != 0) {
        const int failure = m_writeErrno;
        Discard();
        return WriteError(m_target, SystemReason(failure));
    }
    return Ok();
}

Status TemporaryFile::Commit() {
    if (m_path.empty()) {
        return WriteError(m_target, "the file was already discarded");
    }
    if (Status finished = Finish(); !finished) {
        return finished;
    }
    std::error_code ec;
    std::filesystem::rename(m_path, m_target, ec);
    if (ec) {
        Discard();
        return WriteError(m_target, SystemReason(ec));
    }
    m_committed = true;
    m_path.clear();
    return Ok();
}

namespace {

// A target moved aside while its new version goes in.
struct SetAside {
    std::filesystem::path target;
    std::filesystem::path aside;  // empty when there was no earlier target
};

// Puts every target in `done` back as it was, newest first.
void Restore(const std::vector<SetAside>& done) noexcept {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        std::error_code ignored;  // best effort: the caller reports the first failure
        if (it->aside.empty()) {
            std::filesystem::remove(it->target, ignored);
        } else {
            std::filesystem::rename(it->aside, it->target, ignored);
        }
    }
}

// Moves an existing `target` to a free name beside it; returns that name, or
// an empty path when there is no target.
Expected<std::filesystem::path> MoveAside(const std::filesystem::path& target) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, ec);
    if (!std::filesystem::exists(status)) {
        return std::filesystem::path();
    }
    if (std::filesystem::is_directory(status)) {
        return WriteError(target, "a folder of that name is in the way");
    }
    std::random_device entropy;
    std::filesystem::path aside;
    do {
        aside = TemporaryNameFor(target, entropy());
    } while (std::filesystem::exists(aside, ec));
    std::filesystem::rename(target, aside, ec);
    if (ec) {
        return WriteError(target, SystemReason(ec));
    }
    return aside;
}

}  // namespace

Status TemporaryFile::CommitTogether(std::initializer_list<TemporaryFile*> files) {
    const auto discardAll = [&files] {
        for (TemporaryFile* file : files) {
            file->Discard();
        }
    };
    for (TemporaryFile* file : files) {
        if (Status finished = file->Finish(); !finished) {
            discardAll();
            return finished;
        }
    }
    std::vector<SetAside> done;
    for (TemporaryFile* file : files) {
        Expected<std::filesystem::path> aside = MoveAside(file->m_target);
        std::error_code ec;
        if (aside) {
            done.push_back({file->m_target, *aside});
            std::filesystem::rename(file->m_path, file->m_target, ec);
        }
        if (!aside || ec) {
            Restore(done);
            discardAll();
            return aside ? WriteError(file->m_target, SystemReason(ec)) : aside.error();
        }
        file->m_committed = true;
        file->m_path.clear();
    }
    for (const SetAside& entry : done) {
        std::error_code ignored;  // a leftover copy of an old output is harmless
        if (!entry.aside.empty()) {
            std::filesystem::remove(entry.aside, ignored);
        }
    }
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
