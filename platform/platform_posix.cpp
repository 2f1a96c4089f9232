// The platform seam (platform.h) on Linux and other POSIX systems: the file
// calls of the C library and POSIX, each behind a fault point
// (fault_point.h) where a test can make it fail. platform.cpp holds what both
// systems share; platform_win32.cpp is this file's twin.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "fault_point.h"

namespace orrindale::platform {
namespace {

std::error_code ErrorFromErrno(int value) {
    return {value, std::generic_category()};
}

// The modes OpenFileStream takes, and whether each writes: POSIX has no sharing
// modes, so a writer holds an advisory lock instead.
struct OpenMode {
    std::string_view mode;
    bool writes;
};

constexpr std::array<OpenMode, 4> kOpenModes = {{
    {"rb", false},
    {"r+b", true},
    {"wbx", true},
    {"w+bx", true},
}};

const OpenMode* FindOpenMode(std::string_view mode) {
    for (const OpenMode& known : kOpenModes) {
        if (known.mode == mode) {
            return &known;
        }
    }
    return nullptr;
}

// Opens the lock file at `path` without following a link, creating it if it
// is missing; -1 with errno set on failure. A lock file that another user
// left behind, which we may not write, serves read-only: flock() needs no
// write access.
int OpenLockFile(const std::filesystem::path& path) {
    // O_NONBLOCK: a named pipe in the lock file's place must not hang us.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = open(path.c_str(), O_RDONLY | kFlags);
        if (fd < 0 && errno == ENOENT) {
            errno = EACCES;  // no lock file, and no right to make one
        }
    }
    return fd;
}

// Why the open file `fd` can't be a lock file, or no error when it can.
std::error_code UnusableLockFile(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return ErrorFromErrno(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return S_ISREG(status.st_mode) ? std::error_code()
                                   : std::make_error_code(std::errc::invalid_argument);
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
    std::FILE* file = std::fopen(path.c_str(), mode);
    // A writer holds an advisory lock, which every writer that opens the
    // file through here respects.
    if (file != nullptr && how->writes && flock(fileno(file), LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno == EWOULDBLOCK ? EBUSY : errno;
        std::fclose(file);
        errno = failure;
        return nullptr;
    }
    return file;
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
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
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t FilePosition(std::FILE* file) {
    return ftello(file);
}

int MoveFilePosition(std::FILE* file, std::int64_t offset, int origin) {
    return fseeko(file, static_cast<off_t>(offset), origin);
}

bool FlushToDisk(std::FILE* file) {
    if (const int failure = FaultAt(FileOperation::kSync).error) {
        errno = failure;
        return false;
    }
    if (std::fflush(file) != 0) {
        return false;
    }
    return fsync(fileno(file)) == 0;
}

struct BackgroundSync::State {
    int fd = -1;
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;  // written since the last sync began
    bool stopping = false;
    int failure = 0;  // errno of the first failed sync
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return pending || stopping; });
            if (!pending) {
                return;  // stopping, with every sync asked for done
            }
            pending = false;
            lock.unlock();
            const int result = fdatasync(fd);
            const int error = result == 0 ? 0 : (errno != 0 ? errno : EIO);
            lock.lock();
            failure = failure != 0 ? failure : error;
        }
    }
};

BackgroundSync::BackgroundSync(std::FILE* file) : m_state(std::make_unique<State>()) {
    m_state->fd = fileno(file);
}

void BackgroundSync::Push() {
    if (!m_state || m_state->fd < 0) {
        return;
    }
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->stopping) {
            return;
        }
        m_state->pending = true;
    }
    if (!m_state->thread.joinable()) {
        m_state->thread = std::thread([state = m_state.get()] { state->Run(); });
    } else {
        m_state->wake.notify_one();
    }
}

int BackgroundSync::Stop() {
    if (!m_state) {
        return 0;
    }
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
    return m_state->failure;
}

BackgroundSync::~BackgroundSync() {
    Stop();
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

std::optional<int> TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) {
        return std::nullopt;
    }
    const int columns = size.ws_col;
    return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

std::error_code SyncFolder(const std::filesystem::path& folder) {
    if (const int failure = FaultAt(FileOperation::kSync, folder).error) {
        return ErrorFromErrno(failure);
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return ErrorFromErrno(errno);
    }
    const bool synced = fsync(fd) == 0;
    const int failure = errno;
    close(fd);
    return synced ? std::error_code() : ErrorFromErrno(failure);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool HasOtherNames(const std::filesystem::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && (S_ISLNK(status.st_mode) || status.st_nlink > 1);
}

bool IsDeviceFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // /dev/fd leads into /proc, and a link may lead anywhere: the place counts.
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec) {
        return false;
    }
    for (const char* system : {"/dev", "/proc", "/sys"}) {
        const std::filesystem::path within = real.lexically_relative(system);
        if (!within.empty() && *within.begin() != "..") {
            return true;
        }
    }
    return !std::filesystem::is_directory(real, ec);
}

std::error_code CopyPermissions(const std::filesystem::path& original, std::FILE* file) {
    if (const int failure = FaultAt(FileOperation::kWrite, original).error) {
        return ErrorFromErrno(failure);
    }
    struct stat status {};
    if (stat(original.c_str(), &status) != 0) {
        return errno == ENOENT ? std::error_code() : ErrorFromErrno(errno);
    }
    if (fchmod(fileno(file), status.st_mode & 07777) != 0) {
        return ErrorFromErrno(errno);
    }
    return {};
}

std::error_code MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int failure = FaultAt(FileOperation::kRename, to).error) {
        return ErrorFromErrno(failure);
    }
    // rename() replaces the target atomically: no moment without it.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return ErrorFromErrno(errno);
    }
    return {};
}

std::error_code AbsolutePath(const std::filesystem::path& path, std::filesystem::path& absolute) {
    std::error_code ec;
    absolute = std::filesystem::absolute(path, ec);
    return ec;
}

std::error_code CurrentFolder(std::filesystem::path& folder) {
    std::error_code ec;
    folder = std::filesystem::current_path(ec);
    return ec;
}

std::filesystem::path FolderOfFullPath(const std::filesystem::path& full) {
    // Dots are resolved by the text of the path alone, as Windows does. A path
    // that ends in a separator names the file "" in its folder; separators left
    // over from doubled ones are dropped after the file name.
    std::filesystem::path folder = full.lexically_normal().parent_path();
    while (folder.has_relative_path() && !folder.has_filename()) {
        folder = folder.parent_path();
    }
    return folder;
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

std::error_code ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::error_code ec;
    std::filesystem::directory_iterator listing(folder, ec);
    for (; !ec && listing != std::filesystem::directory_iterator(); listing.increment(ec)) {
        FolderEntry entry{listing->path().filename(), std::filesystem::file_type::unknown, {}};
        std::error_code statusError;
        entry.type = listing->symlink_status(statusError).type();
        const std::filesystem::file_time_type written = listing->last_write_time(statusError);
        if (!statusError) {
            entry.lastWrite = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                std::chrono::file_clock::to_sys(written));
        }
        entries.push_back(std::move(entry));
    }
    if (ec) {
        entries.clear();
    }
    return ec;
}

bool IsFileInUse(const std::error_code& /*error*/) {
    // Open files can be replaced and deleted on POSIX.
    return false;
}

bool IsHeldOpen(const std::filesystem::path& /*path*/) {
    return false;
}

std::string ProgramHolding(const std::filesystem::path& /*path*/) {
    return {};
}

std::filesystem::path PathForSystemCalls(const std::filesystem::path& path) {
    return path;
}

std::error_code KeepCopy(const std::filesystem::path& original, const std::filesystem::path& copy) {
    if (const int failure = FaultAt(FileOperation::kRename, copy).error) {
        return ErrorFromErrno(failure);
    }
    std::error_code ec;
    std::filesystem::create_hard_link(original, copy, ec);
    if (!ec) {
        return {};
    }
    // Some drives (FAT, some network shares) have no hard links.
    ec.clear();
    std::filesystem::copy_file(original, copy, ec);
    return ec;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

bool IsFolderItself(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored));
}

std::filesystem::file_type TypeOf(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
    return ec || type == std::filesystem::file_type::none ? std::filesystem::file_type::not_found
                                                          : type;
}

std::optional<std::uint64_t> FileSizeOf(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? std::nullopt : std::optional<std::uint64_t>(size);
}

std::error_code RemoveFile(const std::filesystem::path& path) {
    if (const int failure = FaultAt(FileOperation::kRemove, path).error) {
        return ErrorFromErrno(failure);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ec;
}

#ifdef MADV_HUGEPAGE
void AdviseHugePages(void* begin, std::size_t size) {
    // Only a hint: where the system won't, ordinary pages serve as well.
    (void)madvise(begin, size, MADV_HUGEPAGE);
}
#else
void AdviseHugePages(void* /*begin*/, std::size_t /*size*/) {}  // a system without huge pages
#endif

std::error_code FileLock::TryLock(const std::filesystem::path& path, FileLock& lock) {
    if (const int failure = FaultAt(FileOperation::kLock, path).error) {
        return ErrorFromErrno(failure);
    }
    // The holder deletes the lock file when done. A process that opened it
    // just before may then lock a file that is no longer in the folder, so a
    // lock only counts while the name still leads to the file we locked.
    for (;;) {
        const int fd = OpenLockFile(path);
        if (fd < 0) {
            // O_NOFOLLOW fails with ELOOP at a link, which must not lead us
            // to create or lock a file elsewhere.
            return errno == ELOOP ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                                  : ErrorFromErrno(errno);
        }
        if (const std::error_code unusable = UnusableLockFile(fd)) {
            close(fd);
            return unusable;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int failure = errno;
            close(fd);
            return failure == EWOULDBLOCK
                       ? std::make_error_code(std::errc::resource_unavailable_try_again)
                       : ErrorFromErrno(failure);
        }
        struct stat locked {};
        struct stat named {};
        if (fstat(fd, &locked) == 0 && lstat(path.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            lock = FileLock();
            lock.m_path = path;
            lock.m_handle = fd;
            return {};
        }
        close(fd);
    }
}

void FileLock::Release() noexcept {
    if (m_handle != kNoHandle) {
        // Deleted while still locked, so no other process can lock this file
        // and then find it gone.
        unlink(m_path.c_str());
        close(static_cast<int>(m_handle));
        m_handle = kNoHandle;
    }
    m_path.clear();
}

}  // namespace orrindale::platform
