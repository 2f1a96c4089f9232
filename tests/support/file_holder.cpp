// A stand-in for the programs that hold files on a Windows desktop, for the
// tests of the Windows build (support/held_file.h starts it):
//
//   file_holder scan FOLDER MILLISECONDS
//       as a virus scanner does: opens each file that appears in FOLDER, or is
//       written anew, for MILLISECONDS, sharing reading only, until it is ended;
//   file_holder hold FILE MILLISECONDS SHARING
//       opens FILE for MILLISECONDS, sharing as the letters of SHARING say
//       (r reading, w writing, d deletion; "-" for nothing), as Excel or an
//       indexer does.
//
// It writes "ready" on a line of its own once it is at work.
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/windows_api.h"

namespace {

using Clock = std::chrono::steady_clock;

DWORD SharingOf(std::wstring_view letters) {
    DWORD sharing = 0;
    for (const wchar_t letter : letters) {
        sharing |= letter == L'r'   ? FILE_SHARE_READ
                   : letter == L'w' ? FILE_SHARE_WRITE
                   : letter == L'd' ? FILE_SHARE_DELETE
                                    : 0;
    }
    return sharing;
}

HANDLE OpenToRead(const std::wstring& path, DWORD sharing) {
    return CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void SayReady() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

int Hold(const std::wstring& file, std::chrono::milliseconds time, std::wstring_view sharing) {
    HANDLE handle = OpenToRead(file, SharingOf(sharing));
    if (handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: can't open the file (error %lu)\n", GetLastError());
        return 1;
    }
    SayReady();
    std::this_thread::sleep_for(time);
    CloseHandle(handle);
    return 0;
}

// A file as the scanner last saw it: a file written anew is scanned again.
using Seen = std::map<std::wstring, ULONGLONG>;

ULONGLONG WriteTimeOf(const WIN32_FIND_DATAW& found) {
    return (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
           found.ftLastWriteTime.dwLowDateTime;
}

struct Opened {
    HANDLE handle;
    Clock::time_point closeAt;
};

// Notes each file of `folder` that is new since `seen`, and opens it for
// `time` when `open`.
void ScanNewFiles(const std::wstring& folder, std::chrono::milliseconds time, bool open, Seen& seen,
                  std::vector<Opened>& opened) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        const std::wstring name = found.cFileName;
        const ULONGLONG written = WriteTimeOf(found);
        const auto known = seen.find(name);
        if (known != seen.end() && known->second == written) {
            continue;
        }
        seen[name] = written;
        if (!open) {
            continue;
        }
        HANDLE handle = OpenToRead(folder + L"\\" + name, FILE_SHARE_READ);
        if (handle != INVALID_HANDLE_VALUE) {
            opened.push_back({handle, Clock::now() + time});
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

int Scan(const std::wstring& folder, std::chrono::milliseconds time) {
    Seen seen;
    std::vector<Opened> opened;
    // What is there already is known, as a scanner knows the files it has seen.
    ScanNewFiles(folder, time, false, seen, opened);
    SayReady();
    for (;;) {
        const Clock::time_point now = Clock::now();
        for (auto it = opened.begin(); it != opened.end();) {
            if (now >= it->closeAt) {
                CloseHandle(it->handle);
                it = opened.erase(it);
            } else {
                ++it;
            }
        }
        ScanNewFiles(folder, time, true, seen, opened);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring_view mode = argc > 1 ? argv[1] : L"";
    if (mode == L"scan" && argc == 4) {
        return Scan(argv[2], std::chrono::milliseconds(std::wcstol(argv[3], nullptr, 10)));
    }
    if (mode == L"hold" && argc == 5) {
        return Hold(argv[2], std::chrono::milliseconds(std::wcstol(argv[3], nullptr, 10)), argv[4]);
    }
    std::fputs(
        "Usage: file_holder scan FOLDER MILLISECONDS\n"
        "       file_holder hold FILE MILLISECONDS SHARING\n",
        stderr);
    return 2;
}
