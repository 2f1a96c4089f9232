// The seam between Orrindale and the system's file calls. Every file operation
// of a job goes through here, so the Windows and POSIX versions live in one
// place, and tests can make any one of them fail on demand (fault_point.h).
//
// The seam is where the code for one system or the other lives, and only
// there (the Win32 window and the command line's entry point aside): this
// header, with platform_posix.cpp and platform_win32.cpp side by side and
// platform.cpp for what they share; windows_api.h, the one way into
// <windows.h>; and interrupt_cleanup.h/.cpp, whose signal and console
// handlers are system code through and through.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orrindale::platform {

// Opens `path` as a binary stream, in one of the modes that Orrindale uses,
// which behave alike on every system (and that Windows' own C runtime, which
// knows no "x", never sees: on Windows the seam opens the file itself):
//   "rb"    an existing file, for reading; other programs may read and write
//           it meanwhile, so a list open in Excel can still be reviewed;
//   "r+b"   an existing file of ours, for reading and writing, refused
//           (EACCES on Windows, EBUSY on POSIX) while a writer has it open;
//   "wbx"   a new file, for writing; fails with EEXIST when the name is
//           taken, and no second writer can open it while it is open;
//   "w+bx"  the same, for reading back too.
// On POSIX a writer that goes through this seam is refused by an advisory
// lock; Windows refuses every other opener through the file's sharing mode.
// On failure returns nullptr with errno set (EINVAL for any other mode).
std::FILE* OpenFileStream(const std::filesystem::path& path, const char* mode);

// The size in bytes of the open `file` when it is a regular file; nothing for
// a pipe, a device or a terminal, whose size says nothing of how much is still
// to come. 64 bits on every system, so sizes past 2 and 4 GiB come out whole.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file);

// Moves the position of `file` to `offset` bytes from its start, after
// pushing out what was written before. 64 bits on every system. False with
// errno set.
bool SeekFile(std::FILE* file, std::uint64_t offset);

// Reads up to `size` bytes; returns how many were read. On a read error sets
// `failure` to its errno value (0 otherwise); fewer bytes without a failure
// means the end of the file.
std::size_t ReadFromFile(std::FILE* file, char* buffer, std::size_t size, int& failure);

// Writes all of `bytes`; false with errno set when not all of them went out.
bool WriteToFile(std::FILE* file, std::string_view bytes);

// Pushes a file's written data to the disk, so that a rename that follows can't
// leave an empty file behind after a power cut. Returns false with errno set.
bool FlushToDisk(std::FILE* file);

// Keeps what is written to a file flowing to the disk while its writer goes
// on writing, so that the sync that completes the file (FlushToDisk) finds
// little left to do: a second thread syncs the file whenever Push() says that
// more was written. On a virtual machine's disk a sync costs about a
// millisecond a megabyte, in the sync itself, however long the data has sat
// in the cache; done beside the work that produces the file, it costs the
// writer nothing. Only a hint: its syncs pass no fault point, and a failed
// one is told by Stop(), since the sync that follows may not see it again.
// On Windows it does nothing: a flush on another thread would hold up the
// writes to the same handle, which Windows runs one at a time.
class BackgroundSync {
public:
    // Syncs nothing until the first Push(). `file` stays the caller's and
    // must stay open until Stop().
    explicit BackgroundSync(std::FILE* file);
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;
    ~BackgroundSync();  // Stop()s

    // What was written so far is to be synced soon.
    void Push();

    // Waits for the syncs asked for and ends the thread. Returns the errno
    // value of the first sync that failed, 0 when none did.
    int Stop();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Pushes the entries of `folder` (new, renamed and deleted names) to the
// disk, so that a power cut can't undo a rename that was already relied on.
std::error_code SyncFolder(const std::filesystem::path& folder);

// Whether `a` and `b` name one and the same file, however spelled: a hard
// link, a symbolic link, or a name in another case on Windows. False when
// either can't be looked at.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether the file at `path` may have names other than `path`: it is a
// symbolic link, or has more than one hard link. False when it can't be
// looked at.
bool HasOtherNames(const std::filesystem::path& path);

// Whether `folder` (absolute) is a place outputs can't be written to: one of
// the system's device and process folders (/dev, /proc, /sys, and what lies
// below them), or anything there that is not a plain folder. A folder that
// can't be looked at is not refused here: the job then reports what it can't do.
bool IsDeviceFolder(const std::filesystem::path& folder);

// Closes `file`; false with errno set when the close reported a failure (a
// late write error on a network drive). The file is closed either way.
bool CloseFile(std::FILE* file);

// Whether `stream` (stderr, say) goes to a terminal or console, where a line
// may be redrawn in place, rather than to a file or a pipe.
bool IsTerminal(std::FILE* stream);

// How many characters wide the terminal or console window of `stream` is;
// nothing when it is not one or won't say.
std::optional<int> TerminalColumns(std::FILE* stream);

// Closes a file when its owner lets it go, for a file whose close needs no
// check: one that was only read, or one whose failure is already known. A
// close whose result matters (a late write error) releases the file and
// calls CloseFile instead.
struct FileCloser {
    void operator()(std::FILE* file) const noexcept;
};

// An open file of this seam, closed when it goes away.
using File = std::unique_ptr<std::FILE, FileCloser>;

// Gives the open `file` the permissions of `original`, so that replacing a
// file the user has made private keeps it private. Nothing to do when
// `original` does not exist (a new output gets the process's usual mode).
std::error_code CopyPermissions(const std::filesystem::path& original, std::FILE* file);

// Puts `from` in the place of `to` in one step: `to` is at every moment
// either its old or its new self, never missing. On Windows 10 1607 and later
// the rename has POSIX semantics, so a program that holds `to` open but lets
// others delete it (an indexer, a sync client) does not stand in the way.
// A failure because another program holds either file reads as IsFileInUse.
std::error_code MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// The absolute form of the non-empty `path` in `absolute`, as the system
// resolves it: against the current folder or, on Windows, against the current
// folder of the path's drive ("D:list.txt"), keeping a network share's root
// (\\server\share) whole.
std::error_code AbsolutePath(const std::filesystem::path& path, std::filesystem::path& absolute);

// The current folder, absolute, in `folder`.
std::error_code CurrentFolder(std::filesystem::path& folder);

// One entry of a folder: its name alone, what it is (a link counts as a
// link, not as what it leads to) and when it was last written.
struct FolderEntry {
    std::filesystem::path name;
    std::filesystem::file_type type = std::filesystem::file_type::unknown;
    std::chrono::system_clock::time_point lastWrite;
};

// The entries of `folder`, an absolute path, without "." and "..". On
// Windows the folder is read through its long-path form, so that folders
// deeper than 260 characters can be listed too.
std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

// Whether `error` from MoveIntoPlace, KeepCopy or RemoveFile means that another
// program holds one of the files open: Excel keeps the workbooks and lists it
// shows locked, and a virus scanner or sync client opens each new file for a
// moment. On Windows that is a sharing or lock violation, or an "access
// denied" that the seam found to come from a file in use rather than from
// permissions. Never true on POSIX, where open files can be replaced.
bool IsFileInUse(const std::error_code& error);

// Whether another program has the file at `path` open so that it can't be
// renamed, replaced or deleted now (it did not share deletion). A program that
// shares deletion is not seen here; MoveIntoPlace and RemoveFile report it.
// Never true on POSIX, nor for a path that names nothing.
bool IsHeldOpen(const std::filesystem::path& path);

// The name of the program that has the file at `path` open ("Microsoft
// Excel"), as the system's Restart Manager knows it, which names the holder
// in Explorer's "file in use" box; empty when it names none, and on POSIX.
std::string ProgramHolding(const std::filesystem::path& path);

// Makes `copy` (which must not exist) a second name of, or else a copy of,
// the file `original`.
std::error_code KeepCopy(const std::filesystem::path& original, const std::filesystem::path& copy);

// Whether anything is at `path`: a link counts, wherever it leads. A path
// that can't be looked at counts as nothing.
bool Exists(const std::filesystem::path& path);

// Whether `path` itself is a folder: a link to one is not. False when it
// can't be looked at.
bool IsFolderItself(const std::filesystem::path& path);

// What is at `path`, a link followed to what it leads to: a folder, a
// regular file, something else (a device, a pipe), or not_found when nothing
// is there or it can't be looked at. Named pipes and devices are never opened.
std::filesystem::file_type TypeOf(const std::filesystem::path& path);

// The size in bytes of the regular file at `path`, a link followed; nothing
// when it is no regular file or can't be looked at.
std::optional<std::uint64_t> FileSizeOf(const std::filesystem::path& path);

// Deletes a file; a file that is already gone is no error.
std::error_code RemoveFile(const std::filesystem::path& path);

// Tells the system that the memory block at `begin` (aligned to 2 MiB, a
// whole number of 2 MiB long) is best backed by huge pages: touching it then
// costs a handful of page faults instead of one per 4 KiB. A hint only; on
// systems without such pages it does nothing.
void AdviseHugePages(void* begin, std::size_t size);

// How the system spells file names: on Windows in UTF-16 and without regard
// to case ("REPORT.TXT" is "report.txt"); on POSIX as bytes, case counting.
#ifdef _WIN32
inline constexpr bool kNamesAreUtf16 = true;
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesAreUtf16 = false;
inline constexpr bool kNamesIgnoreCase = false;
#endif

// The characters that end a file name and go on to another part of a path:
// the slash; on Windows also the backslash, and the colon of a drive or of
// one of a file's streams.
#ifdef _WIN32
inline constexpr std::string_view kPathDelimiters = "/\\:";
#else
inline constexpr std::string_view kPathDelimiters = "/";
#endif

// The folder of `full`, a path as AbsolutePath gives it: everything before its
// last component, without trailing separators unless they make the root ("/",
// "C:\", "\\server\share").
std::filesystem::path FolderOfFullPath(const std::filesystem::path& full);

// `path` as a library that makes its own file calls with it is to get it
// (libxlsxwriter, for the workbook and its scratch folder). On Windows, a path
// of kLongPathFrom characters or more (once a relative one is resolved)
// becomes its full \\?\ form, \\?\C:\... or \\?\UNC\server\share\...,
// which Windows takes at any length even with its long-path setting off; the
// seam hands its own calls every path that way. Elsewhere `path` as it is.
std::filesystem::path PathForSystemCalls(const std::filesystem::path& path);

// Windows' plain file calls refuse paths of MAX_PATH (260) characters or more
// unless the system's long-path setting is on. The long form starts well
// short of that, so that a name a library adds inside a folder it was given
// (a scratch file's) can't carry the path past it.
inline constexpr std::size_t kLongPathFrom = 200;

// `time` in the system's local time zone.
std::tm LocalTime(std::time_t time);

// The position in `file`, 64 bits on every system; -1 with errno set on
// failure. Unlike SeekFile, these two ask no fault injector: they serve a
// library's own moves within a file it reads, which the library checks.
std::int64_t FilePosition(std::FILE* file);
// Moves the position of `file` to `offset` from `origin` (SEEK_SET, SEEK_CUR
// or SEEK_END), as std::fseek does; 0 on success.
int MoveFilePosition(std::FILE* file, std::int64_t offset, int origin);

#ifdef _WIN32
// UTF-8, as Orrindale holds all text, to the UTF-16 of the wide Windows calls,
// and back. Text too long for the system's conversion comes out empty; a
// malformed sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
#endif

// An exclusive lock on a lock file, held until the object goes away; then the
// lock file is deleted. Movable, not copyable.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Tries once to lock `path`, creating it if it is missing. Fails with
    // std::errc::resource_unavailable_try_again (nothing held) when another
    // process holds it. A lock file that another user left, which we may
    // not write, is locked all the same through a read-only handle. A
    // symbolic link is never followed: at `path`, it fails with
    // std::errc::too_many_symbolic_link_levels; a folder there, with
    // std::errc::is_a_directory; anything else that is not a plain file, with
    // std::errc::invalid_argument.
    static std::error_code TryLock(const std::filesystem::path& path, FileLock& lock);

private:
    void Release() noexcept;

    // The system's own handle of the open lock file: a HANDLE on Windows, a
    // file descriptor on POSIX. -1 when none: no open file has it on either.
    static constexpr std::intptr_t kNoHandle = -1;

    std::filesystem::path m_path;
    std::intptr_t m_handle = kNoHandle;
};

}  // namespace orrindale::platform
