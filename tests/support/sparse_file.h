// A file of many gigabytes that takes next to no room on the disk: a few
// bytes, then a hole to its end. Where the file system has no holes, no file
// is made and the test that wanted one skips.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orrindale::testing {

// Makes the new file `path`, `size` bytes long, starting with `head`. False
// (and no file) when the file system can't hold it as a sparse file.
inline bool MakeSparseFile(const std::filesystem::path& path, std::string_view head,
                           std::uint64_t size) {
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD returned = 0;
    DWORD written = 0;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    bool made =
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
        WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &written, nullptr) &&
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (made) {
        DWORD high = 0;
        const DWORD low = GetCompressedFileSizeW(path.c_str(), &high);
        const std::uint64_t onDisk = (static_cast<std::uint64_t>(high) << 32) | low;
        made = low != INVALID_FILE_SIZE && onDisk < size / 2;
    }
    if (!made) {
        DeleteFileW(path.c_str());
    }
    return made;
#else
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool made = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                ftruncate(fd, static_cast<off_t>(size)) == 0 && fstat(fd, &status) == 0 &&
                static_cast<std::uint64_t>(status.st_blocks) * 512 < size / 2;
    close(fd);
    if (!made) {
        unlink(path.c_str());
    }
    return made;
#endif
}

}  // namespace orrindale::testing
