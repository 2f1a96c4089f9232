// A file of many gigabytes that takes next to no room on the disk: a few
// bytes, then a hole to its end. Where the file system has no holes, no file
// is made and the test that wanted one skips, saying why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "platform/windows_api.h"

// after <windows.h>, which it needs
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace orrindale::test_support {

// Makes the new file `path`, `size` bytes long, starting with `head`. Returns
// why not (and leaves no file) when the file system can't hold it as a sparse
// file; empty when it is made.
inline std::string MakeSparseFile(const std::filesystem::path& path, std::string_view head,
                                  std::uint64_t size) {
    std::string failure;
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "CreateFileW failed with error " + std::to_string(GetLastError());
    }
    DWORD returned = 0;
    DWORD written = 0;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr)) {
        failure = "FSCTL_SET_SPARSE failed with error " + std::to_string(GetLastError());
    } else if (!WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &written, nullptr) ||
               !SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        failure = "the file could not be made that long: error " + std::to_string(GetLastError());
    }
    // A file marked sparse takes no room for what was never written (Wine
    // marks none, but makes the file as POSIX does, with a hole). Wine counts
    // the hole as taken, so what the disk holds is not asked here.
    CloseHandle(file);
    if (!failure.empty()) {
        DeleteFileW(path.c_str());
    }
#else
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return std::string("open failed: ") + std::strerror(errno);
    }
    struct stat status {};
    if (write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
        ftruncate(fd, static_cast<off_t>(size)) != 0 || fstat(fd, &status) != 0) {
        failure = std::string("the file could not be made that long: ") + std::strerror(errno);
    } else if (static_cast<std::uint64_t>(status.st_blocks) * 512 >= size / 2) {
        failure = "it takes " + std::to_string(status.st_blocks * 512) + " bytes on the disk";
    }
    close(fd);
    if (!failure.empty()) {
        unlink(path.c_str());
    }
#endif
    return failure;
}

}  // namespace orrindale::test_support
