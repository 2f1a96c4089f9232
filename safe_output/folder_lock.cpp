// Waiting for a folder's lock, and clearing what killed runs left behind.
#include "safe_output/folder_lock.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/atomic_file.h"
#include "safe_output/commit_journal.h"
#include "safe_output/output_names.h"

namespace orrindale {

namespace {

// Why a lock file that is there can't be locked, in plain words.
std::string UnusableReason(const std::error_code& ec) {
    if (ec == std::errc::is_a_directory) {
        return "it is a folder";
    }
    if (ec == std::errc::too_many_symbolic_link_levels) {
        return "it is a symbolic link";
    }
    if (ec == std::errc::invalid_argument) {
        return "it is not a plain file";
    }
    return SystemReason(ec);
}

}  // namespace

Expected<FolderLock> FolderLock::Acquire(const std::filesystem::path& folder,
                                         std::chrono::milliseconds patience,
                                         const HeldFileWatch& watch) {
    constexpr std::chrono::milliseconds kPollInterval(50);
    const auto giveUpAt = std::chrono::steady_clock::now() + patience;
    const std::filesystem::path lockFile = folder / kFolderLockFileName;
    for (;;) {
        platform::FileLock lock;
        const std::error_code ec = platform::FileLock::TryLock(lockFile, lock);
        if (!ec) {
            // Registered only now: before, the name may be another job's lock.
            FolderLock held(std::move(lock), CleanupRegistration(lockFile));
            Expected<std::optional<JournalKind>> finished = FinishInterruptedCommit(folder, watch);
            if (!finished) {
                return finished.error();
            }
            held.m_finishedJournal = *finished;
            return held;
        }
        if (ec == std::errc::is_a_directory || ec == std::errc::too_many_symbolic_link_levels ||
            ec == std::errc::invalid_argument ||
            (ec != std::errc::resource_unavailable_try_again && platform::Exists(lockFile))) {
            return Error{ErrorCode::kCannotWrite, "Could not use the lock file " +
                                                      Quoted(lockFile) + ": " + UnusableReason(ec) +
                                                      ". Delete it and try again."};
        }
        if (ec != std::errc::resource_unavailable_try_again) {
            return WriteError(folder, ec);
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

void RemoveStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::minutes age) {
    const auto cutOff = std::chrono::system_clock::now() - age;
    // What a journal names is still to be put in place by the next job; with
    // a journal that can't be used, nothing is known to be stale.
    const std::optional<std::vector<std::filesystem::path>> journaled =
        NamesInCommitJournal(folder);
    if (!journaled) {
        return;
    }
    std::vector<platform::FolderEntry> entries;
    // A folder we can't list is left alone: the job itself reports what it
    // can't do there.
    (void)platform::ListFolder(folder, entries);
    for (const platform::FolderEntry& entry : entries) {
        const std::u8string name = entry.name.u8string();
        const std::string_view nameText(reinterpret_cast<const char*>(name.data()), name.size());
        // The rule that a journal's steps are held to: nothing but the files
        // that Orrindale writes is ever deleted.
        const bool ours =
            IsOwnTemporaryName(nameText) || OutputOfTemporaryName(nameText) == kCommitJournalName;
        if (ours && entry.type == std::filesystem::file_type::regular && entry.lastWrite < cutOff &&
            std::find(journaled->begin(), journaled->end(), entry.name) == journaled->end()) {
            (void)platform::RemoveFile(folder / entry.name);
        }
    }
}

}  // namespace orrindale
