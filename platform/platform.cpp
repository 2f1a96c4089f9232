// What the platform seam (platform.h) does alike on every system: the reads,
// writes and closes of streams, which the C library does the same everywhere,
// and the ownership of files and locks (BackgroundSync's State is each system's own).
// platform_posix.cpp and platform_win32.cpp hold the rest, one for each system.
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "fault_point.h"

namespace orrindale::platform {

std::size_t ReadFromFile(std::FILE* file, char* buffer, std::size_t size, int& failure) {
    const Fault fault = FaultAt(FileOperation::kRead);
    failure = fault.error;
    if (failure != 0 && !fault.bytes) {
        return 0;
    }
    const std::size_t wanted = fault.bytes ? std::min(size, *fault.bytes) : size;
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, wanted, file);
    if (failure == 0 && got < wanted && std::ferror(file)) {
        failure = errno != 0 ? errno : EIO;
    }
    return got;
}

bool WriteToFile(std::FILE* file, std::string_view bytes) {
    const Fault fault = FaultAt(FileOperation::kWrite);
    if (fault.error != 0 && !fault.bytes) {
        errno = fault.error;
        return false;
    }
    const std::string_view written = fault.bytes ? bytes.substr(0, *fault.bytes) : bytes;
    errno = 0;
    if (std::fwrite(written.data(), 1, written.size(), file) != written.size()) {
        if (errno == 0) {
            errno = EIO;
        }
        return false;
    }
    if (written.size() < bytes.size()) {
        // Cut short by a fault, as by a disk that filled up in the middle.
        errno = fault.error != 0 ? fault.error : EIO;
        return false;
    }
    return true;
}

bool CloseFile(std::FILE* file) {
    const int failure = FaultAt(FileOperation::kClose).error;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (failure != 0) {
        errno = failure;
        return false;
    }
    if (!closed && errno == 0) {
        errno = EIO;
    }
    return closed;
}

void FileCloser::operator()(std::FILE* file) const noexcept {
    std::fclose(file);
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_handle(std::exchange(other.m_handle, kNoHandle)) {
    other.m_path.clear();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_path = std::move(other.m_path);
        other.m_path.clear();
        m_handle = std::exchange(other.m_handle, kNoHandle);
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

}  // namespace orrindale::platform
