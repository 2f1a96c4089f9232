// Waiting for a folder's lock, and clearing what killed runs left behind.
#include "common/folder_lock.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "common/atomic_file.h"
#include "common/file_error.h"

namespace orrindale {

Expected<FolderLock> FolderLock::Acquire(const std::filesystem::path& folder,
                                         std::chrono::milliseconds patience) {
    constexpr std::chrono::milliseconds kPollInterval(50);
    const auto giveUpAt = std::chrono::steady_clock::now() + patience;
    const std::filesystem::path lockFile = folder / kFolderLockFileName;
    for (;;) {
        platform::FileLock lock;
        const std::error_code ec = platform::FileLock::TryLock(lockFile, lock);
        if (!ec) {
            return FolderLock(std::move(lock));
        }
        if (ec != std::errc::resource_unavailable_try_again) {
            return WriteError(folder, SystemReason(ec));
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            return Error{ErrorCode::kFolderBusy,
                         "Could not write in " + Quoted(folder) +
                             ": another review or conversion is writing in this folder. Try "
                             "again when it has finished."};
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                               std::initializer_list<std::string_view> outputNames,
                               std::chrono::minutes age) {
    RemoveStaleTemporaryFiles(
        folder,
        [&outputNames](std::string_view output) {
            return std::find(outputNames.begin(), outputNames.end(), output) != outputNames.end();
        },
        age);
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view outputName)>& isOutput,
                               std::chrono::minutes age) {
    const auto cutOff = std::filesystem::file_time_type::clock::now() - age;
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    // A folder we can't list is left alone: the job itself reports what it
    // can't do there.
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const std::filesystem::directory_entry& entry = *entries;
        const std::u8string name = entry.path().filename().u8string();
        const std::string_view nameText(reinterpret_cast<const char*>(name.data()), name.size());
        const std::optional<std::string_view> output = OutputOfTemporaryName(nameText);
        std::error_code statusError;
        if (!output || !isOutput(*output) || !entry.is_regular_file(statusError)) {
            continue;
        }
        const auto written = entry.last_write_time(statusError);
        if (!statusError && written < cutOff) {
            (void)platform::RemoveFile(entry.path());
        }
    }
}

}  // namespace orrindale
