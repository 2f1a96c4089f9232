// The platform seam (platform.h) on Windows: every file call through Win32's
// wide calls, on paths in their long form where they need it, each behind a
// fault point (fault_point.h) where a test can make it fail. platform.cpp
// holds what both systems share; platform_posix.cpp is this file's twin.
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "fault_point.h"
#include "platform/windows_api.h"
// After <windows.h>, which it builds on.
#include <restartmanager.h>

namespace orrindale::platform {
namespace {

std::error_code ErrorFromErrno(int value) {
    return {value, std::generic_category()};
}

// The modes OpenFileStream takes, with what each means on Windows: the access asked
// for, what others may do with the file meanwhile, whether it must be new, and
// the letters of the stream made from the handle (which msvcrt.dll's _fdopen
// takes: no "x"). A new file of ours shares nothing but deletion, which the
// clean-up on Ctrl-C needs while it is still open; reopened to be synced, it
// lets readers in too (a virus scanner looking at the new file), but no other
// writer. A list being read shares reading and writing, so that one open in
// Excel can still be reviewed.
struct OpenMode {
    std::string_view mode;
    bool writes;
    DWORD access;
    DWORD sharing;
    DWORD disposition;
    const char* streamMode;
};

constexpr std::array<OpenMode, 4> kOpenModes = {{
    {"rb", false, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, "rb"},
    {"r+b", true, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
     "r+b"},
    {"wbx", true, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, "wb"},
    {"w+bx", true, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, "w+b"},
}};

const OpenMode* FindOpenMode(std::string_view mode) {
    for (const OpenMode& known : kOpenModes) {
        if (known.mode == mode) {
            return &known;
        }
    }
    return nullptr;
}

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Where the component that starts at `at` ends, past its separator.
std::size_t SkipComponent(std::wstring_view text, std::size_t at) {
    while (at < text.size() && !IsSeparator(text[at])) {
        ++at;
    }
    return at < text.size() ? at + 1 : at;
}

// The length of the root of a full Windows path: "C:\", a share's
// "\\server\share", or either behind the long-path prefix "\\?\" ("\\?\C:\",
// "\\?\UNC\server\share").
std::size_t RootLength(std::wstring_view text) {
    std::size_t at = 0;
    if (text.starts_with(L"\\\\?\\UNC\\") || text.starts_with(L"\\\\.\\UNC\\")) {
        at = 8;
    } else if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        at = 4;
    } else if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
        at = 2;
    } else {
        return text.size() >= 3 && text[1] == L':' && IsSeparator(text[2]) ? 3 : 0;
    }
    if (at == 4) {  // a drive behind the prefix
        return text.size() >= 7 && text[5] == L':' ? 7 : at;
    }
    // The server and the share; the share's root stands without its separator.
    at = SkipComponent(text, SkipComponent(text, at));
    return at > 0 && IsSeparator(text[at - 1]) ? at - 1 : at;
}

// The \\?\ form of a full path, which the system takes at any length:
// \\?\C:\... for a drive, \\?\UNC\server\share\... for a share.
std::wstring LongPathForm(const std::filesystem::path& full) {
    const std::wstring& text = full.native();
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        return text;
    }
    if (text.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + text.substr(2);
    }
    return L"\\\\?\\" + text;
}

// `path` as the seam hands it to Win32: as it is while short, else the long
// form (\\?\) of its full path, which Windows takes at any length whatever its
// long-path setting (the manifest's longPathAware counts only when the
// setting is on, and it is off by default).
std::wstring SystemPath(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        return text;
    }
    if (text.size() < kLongPathFrom && path.is_absolute()) {
        return text;
    }
    std::filesystem::path full;
    if (AbsolutePath(path, full) || full.native().size() < kLongPathFrom) {
        return text;  // a path the system can't resolve fails in the call itself
    }
    return LongPathForm(full);
}

// The errno value for a Windows error, as the C runtime's own file calls set it.
int ErrnoFromWindowsError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NOT_ENOUGH_QUOTA:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

// The handle under a stream the seam opened.
HANDLE HandleOf(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

// Opens `path` with CreateFileW as `how` says, and makes a binary stream of
// the handle. A file that was created for the stream is deleted again when
// no stream can be made of it.
std::FILE* OpenThroughHandle(const std::filesystem::path& path, const OpenMode& how) {
    const std::wstring name = SystemPath(path);
    HANDLE handle = CreateFileW(name.c_str(), how.access, how.sharing, nullptr, how.disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromWindowsError(GetLastError());
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), how.writes ? 0 : _O_RDONLY);
    if (descriptor == -1) {
        CloseHandle(handle);
    }
    std::FILE* file = nullptr;
    if (descriptor != -1 && _setmode(descriptor, _O_BINARY) != -1) {
        file = _fdopen(descriptor, how.streamMode);
    }
    if (file == nullptr) {
        const int failure = errno != 0 ? errno : EMFILE;
        if (descriptor != -1) {
            _close(descriptor);
        }
        if (how.disposition == CREATE_NEW) {
            DeleteFileW(name.c_str());
        }
        errno = failure;
    }
    return file;
}

// The error that tells a caller that another program holds a file open.
std::error_code HeldError() {
    return {ERROR_SHARING_VIOLATION, std::system_category()};
}

// Whether `name` is open in a program that did not share deletion: asking
// for delete access alone, with every kind of sharing, is then refused.
bool IsHeldWithoutDeleteSharing(const std::wstring& name) {
    HANDLE handle =
        CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(handle);
    return false;
}

// Whether we may delete the plain, writable file `name`: then an "access
// denied" for replacing or deleting it came from a program that holds it open
// while sharing deletion (an indexer, a sync client), not from permissions.
bool MayDelete(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }
    HANDLE handle =
        CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

// `failure`, a Windows error of a rename, link or removal of `names` (the
// file the call changes first: a rename's target), as the seam reports it: a file that another
// program holds open gives HeldError() however Windows put it. Windows answers "access denied" both
// for a file in use and for one we may not touch; only the second may advise the user to choose
// another folder.
std::error_code ClassifyFailure(DWORD failure, std::initializer_list<const std::wstring*> names) {
    if (failure == ERROR_SHARING_VIOLATION || failure == ERROR_LOCK_VIOLATION) {
        return HeldError();
    }
    if (failure == ERROR_ACCESS_DENIED) {
        for (const std::wstring* name : names) {
            if (IsHeldWithoutDeleteSharing(*name)) {
                return HeldError();
            }
        }
        // A read-only file refuses replacement as well: checked before the
        // deletion probe, which a read-only file would pass.
        for (const std::wstring* name : names) {
            const DWORD attributes = GetFileAttributesW(name->c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
                return {static_cast<int>(failure), std::system_category()};
            }
        }
        if (MayDelete(**names.begin())) {
            return HeldError();
        }
    }
    return {static_cast<int>(failure), std::system_category()};
}

// Renames `from` over `to` through a handle with POSIX semantics (Windows 10
// 1607 and later): the name `to` is taken even while a program that shares
// deletion holds the file it named. Returns the Windows error; systems and
// drives without such renames (older Windows, FAT, many shares) fail with one
// of their own, and the caller falls back to MoveFileExW.
DWORD RenameWithPosixSemantics(const std::wstring& from, const std::wstring& to) {
    // FileRenameInfoEx, whose place in the enumeration Microsoft documents;
    // MinGW-w64's headers declare it only for builds that need Windows 10 1607.
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    HANDLE handle = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    // FILE_RENAME_INFO ends in the name; whole 8-byte words keep its handle aligned.
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    const std::size_t size = offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
    const BOOL renamed =
        SetFileInformationByHandle(handle, kFileRenameInfoEx, info, static_cast<DWORD>(size));
    const DWORD failure = renamed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    return failure;
}

// The volume and the index of the file at `path`: one file has one pair,
// whichever of its names leads to it.
bool FileIndex(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileW(SystemPath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool got = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return got;
}

// What the file at `path` is, a link followed, and its size; false when
// nothing is there or it can't be looked at. Device paths (\\.\pipe\...)
// are refused unopened: opening a pipe would take its one connection.
bool FollowedInfo(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
    const std::wstring& text = path.native();
    if (text.starts_with(L"\\\\.\\")) {
        return false;
    }
    HANDLE handle = CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool got =
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return got;
}

std::chrono::system_clock::time_point TimeFromFileTime(const FILETIME& time) {
    // FILETIME counts 100 ns ticks from 1601; the system clock, from 1970.
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime) -
        kTicksFrom1601To1970;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(ticks)));
}

std::filesystem::file_type TypeFromAttributes(const WIN32_FIND_DATAW& found) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
        return std::filesystem::file_type::symlink;
    }
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? std::filesystem::file_type::directory
               : std::filesystem::file_type::regular;
}

}  // namespace

std::FILE* OpenFileStream(const std::filesystem::path& path, const char* mode) {
    if (const int failure = FaultAt(FileOperation::kOpen, path).error) {
        errno = failure;
        return nullptr;
    }
    const OpenMode* how = FindOpenMode(mode);
    if (how == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    errno = 0;
    return OpenThroughHandle(path, *how);
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
    HANDLE handle = HandleOf(file);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileSizeEx(handle, &size)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool SeekFile(std::FILE* file, std::uint64_t offset) {
    if (const int failure = FaultAt(FileOperation::kSeek).error) {
        errno = failure;
        return false;
    }
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        errno = EINVAL;
        return false;
    }
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

std::int64_t FilePosition(std::FILE* file) {
    return _ftelli64(file);
}

int MoveFilePosition(std::FILE* file, std::int64_t offset, int origin) {
    return _fseeki64(file, offset, origin);
}

bool FlushToDisk(std::FILE* file) {
    if (const int failure = FaultAt(FileOperation::kSync).error) {
        errno = failure;
        return false;
    }
    if (std::fflush(file) != 0) {
        return false;
    }
    if (!FlushFileBuffers(HandleOf(file))) {
        errno = ErrnoFromWindowsError(GetLastError());
        return false;
    }
    return true;
}

// A flush on another thread would hold up the writes to the same handle,
// which Windows runs one at a time: nothing is synced beside the work.
struct BackgroundSync::State {};

BackgroundSync::BackgroundSync(std::FILE* /*file*/) {}

void BackgroundSync::Push() {}

int BackgroundSync::Stop() {
    return 0;
}

BackgroundSync::~BackgroundSync() {
    Stop();
}

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

std::optional<int> TerminalColumns(std::FILE* stream) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) {
        return std::nullopt;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

std::error_code SyncFolder(const std::filesystem::path& folder) {
    if (const int failure = FaultAt(FileOperation::kSync, folder).error) {
        return ErrorFromErrno(failure);
    }
    // Windows has no call that syncs a folder. NTFS logs every change to a
    // folder's entries in its own journal, which it replays after a power
    // cut, so a rename is never half made.
    return {};
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return FileIndex(a, first) && FileIndex(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool HasOtherNames(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (FileIndex(path, info) && info.nNumberOfLinks > 1);
}

bool IsDeviceFolder(const std::filesystem::path& folder) {
    // \\.\pipe, \\.\C: and the like name devices, not folders.
    if (folder.native().starts_with(L"\\\\.\\")) {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(SystemPath(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::error_code CopyPermissions(const std::filesystem::path& original, std::FILE* /*file*/) {
    if (const int failure = FaultAt(FileOperation::kWrite, original).error) {
        return ErrorFromErrno(failure);
    }
    // A replaced file's access rules come from its folder on Windows; nothing
    // travels with the file's own attributes that we need to keep.
    return {};
}

std::error_code MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int failure = FaultAt(FileOperation::kRename, to).error) {
        return ErrorFromErrno(failure);
    }
    const std::wstring fromName = SystemPath(from);
    const std::wstring toName = SystemPath(to);
    const DWORD failure = RenameWithPosixSemantics(fromName, toName);
    if (failure == ERROR_SUCCESS) {
        return {};
    }
    if (failure == ERROR_SHARING_VIOLATION || failure == ERROR_LOCK_VIOLATION) {
        return HeldError();
    }
    // MOVEFILE_WRITE_THROUGH: a move that becomes a copy and a delete (another
    // drive) returns only once it is on the disk.
    if (!MoveFileExW(fromName.c_str(), toName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ClassifyFailure(GetLastError(), {&toName, &fromName});
    }
    return {};
}

std::error_code AbsolutePath(const std::filesystem::path& path, std::filesystem::path& absolute) {
    // The C++ library takes \\server\share\list.txt for a path on the
    // current drive; the system's own resolver knows shares, per-drive current
    // folders and paths of any length.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return LastError();
    }
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        return written == 0 ? LastError() : std::make_error_code(std::errc::filename_too_long);
    }
    full.resize(written);
    absolute = std::move(full);
    return {};
}

std::error_code CurrentFolder(std::filesystem::path& folder) {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
        return LastError();
    }
    std::wstring current(needed, L'\0');
    const DWORD written = GetCurrentDirectoryW(needed, current.data());
    if (written == 0 || written >= needed) {
        return written == 0 ? LastError() : std::make_error_code(std::errc::filename_too_long);
    }
    current.resize(written);
    folder = std::move(current);
    return {};
}

std::filesystem::path FolderOfFullPath(const std::filesystem::path& full) {
    // The system's resolver has taken out "." and "..": the text alone tells
    // where the last component begins.
    const std::wstring& text = full.native();
    const std::size_t root = RootLength(text);
    std::size_t end = text.size();
    while (end > root && !IsSeparator(text[end - 1])) {
        --end;  // the last component
    }
    while (end > root && IsSeparator(text[end - 1])) {
        --end;  // its separators, doubled ones too
    }
    return text.substr(0, end);
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::filesystem::path full;
    if (const std::error_code ec = AbsolutePath(folder, full)) {
        return ec;
    }
    std::wstring pattern = LongPathForm(full);
    if (!pattern.ends_with(L'\\')) {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::error_code() : LastError();
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            entries.push_back({std::filesystem::path(name), TypeFromAttributes(found),
                               TimeFromFileTime(found.ftLastWriteTime)});
        }
    } while (FindNextFileW(search, &found));
    const DWORD failure = GetLastError();
    FindClose(search);
    if (failure != ERROR_NO_MORE_FILES) {
        entries.clear();
        return {static_cast<int>(failure), std::system_category()};
    }
    return {};
}

bool IsFileInUse(const std::error_code& error) {
    return error.category() == std::system_category() &&
           (error.value() == ERROR_SHARING_VIOLATION || error.value() == ERROR_LOCK_VIOLATION);
}

bool IsHeldOpen(const std::filesystem::path& path) {
    return IsHeldWithoutDeleteSharing(SystemPath(path));
}

std::string ProgramHolding(const std::filesystem::path& path) {
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) {
        return {};
    }
    std::string holder;
    const std::wstring name = SystemPath(path);
    LPCWSTR names[] = {name.c_str()};
    if (RmRegisterResources(session, 1, names, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
        // One holder is usual; a second call takes as many as the first found.
        std::vector<RM_PROCESS_INFO> programs(2);
        UINT needed = 0;
        UINT count = static_cast<UINT>(programs.size());
        DWORD reasons = 0;
        DWORD status = RmGetList(session, &needed, &count, programs.data(), &reasons);
        if (status == ERROR_MORE_DATA) {
            programs.resize(needed);
            count = needed;
            status = RmGetList(session, &needed, &count, programs.data(), &reasons);
        }
        for (UINT k = 0; status == ERROR_SUCCESS && k < count && holder.empty(); ++k) {
            holder = Utf8FromWide(programs[k].strAppName);
        }
    }
    RmEndSession(session);
    return holder;
}

std::filesystem::path PathForSystemCalls(const std::filesystem::path& path) {
    return SystemPath(path);
}

std::error_code KeepCopy(const std::filesystem::path& original, const std::filesystem::path& copy) {
    if (const int failure = FaultAt(FileOperation::kRename, copy).error) {
        return ErrorFromErrno(failure);
    }
    const std::wstring originalName = SystemPath(original);
    const std::wstring copyName = SystemPath(copy);
    if (CreateHardLinkW(copyName.c_str(), originalName.c_str(), nullptr)) {
        return {};
    }
    // Some drives (FAT, some network shares) have no hard links.
    if (GetLastError() != ERROR_ALREADY_EXISTS &&
        CopyFileW(originalName.c_str(), copyName.c_str(), /*bFailIfExists=*/TRUE)) {
        return {};
    }
    const DWORD failure = GetLastError();
    return failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS
               ? std::make_error_code(std::errc::file_exists)
               : ClassifyFailure(failure, {&originalName});
}

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

bool Exists(const std::filesystem::path& path) {
    // The attributes of a link are its own, wherever it leads.
    return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolderItself(const std::filesystem::path& path) {
    // A link to a folder carries the directory attribute too, beside its own.
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               FILE_ATTRIBUTE_DIRECTORY;
}

std::filesystem::file_type TypeOf(const std::filesystem::path& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!FollowedInfo(path, info)) {
        return Exists(path) ? std::filesystem::file_type::unknown
                            : std::filesystem::file_type::not_found;
    }
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? std::filesystem::file_type::directory
               : std::filesystem::file_type::regular;
}

std::optional<std::uint64_t> FileSizeOf(const std::filesystem::path& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!FollowedInfo(path, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::error_code RemoveFile(const std::filesystem::path& path) {
    if (const int failure = FaultAt(FileOperation::kRemove, path).error) {
        return ErrorFromErrno(failure);
    }
    const std::wstring name = SystemPath(path);
    if (!DeleteFileW(name.c_str())) {
        const DWORD failure = GetLastError();
        if (failure != ERROR_FILE_NOT_FOUND && failure != ERROR_PATH_NOT_FOUND) {
            return ClassifyFailure(failure, {&name});
        }
    }
    return {};
}

void AdviseHugePages(void* /*begin*/, std::size_t /*size*/) {
    // Windows gives large pages only to a process with the right to lock
    // memory, which ours never has: ordinary pages serve.
}

std::error_code FileLock::TryLock(const std::filesystem::path& path, FileLock& lock) {
    if (const int failure = FaultAt(FileOperation::kLock, path).error) {
        return ErrorFromErrno(failure);
    }
    // A link or a folder in the lock file's place is refused, never followed.
    const std::wstring name = SystemPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::make_error_code(std::errc::is_a_directory);
        }
    }
    // Delete-on-close removes the lock file when the last process that has it
    // open lets go, so a waiting process never locks a file that is gone.
    HANDLE handle = CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A lock file whose deletion is pending can't be opened: it is still held.
        return GetLastError() == ERROR_ACCESS_DENIED
                   ? std::make_error_code(std::errc::resource_unavailable_try_again)
                   : LastError();
    }
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD failure = GetLastError();
        CloseHandle(handle);
        return failure == ERROR_LOCK_VIOLATION
                   ? std::make_error_code(std::errc::resource_unavailable_try_again)
                   : std::error_code(static_cast<int>(failure), std::system_category());
    }
    lock = FileLock();
    lock.m_path = path;
    lock.m_handle = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

void FileLock::Release() noexcept {
    if (m_handle != kNoHandle) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = kNoHandle;
    }
    m_path.clear();
}

}  // namespace orrindale::platform
