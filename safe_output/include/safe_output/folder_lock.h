// One job at a time writes its outputs into a folder: two runs side by side
// would otherwise replace each other's files half-way.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/job_progress.h"
#include "platform/interrupt_cleanup.h"
#include "platform/platform.h"
#include "safe_output/commit_journal.h"
#include "safe_output/held_files.h"

namespace orrindale {

// The lock file, deleted again when the job is done.
inline constexpr std::string_view kFolderLockFileName = ".orrindale.lock";

// Holds a folder for one job while it puts its files in place. Movable, not
// copyable. An interrupt deletes the lock file too.
class FolderLock {
public:
    // Waits up to `patience` for the folder, then fails with kFolderBusy.
    // Fails with kCannotWrite when no lock file can be made in `folder`, or
    // when the one there can't be used (a folder, a link). Holding the
    // folder, first finishes the commit that an earlier run in it left
    // half-way, or put back the earlier files that one could not (waiting
    // for files other programs hold as `watch` says); failing that, fails
    // with its error and lets the folder go.
    static Expected<FolderLock> Acquire(
        const std::filesystem::path& folder,
        std::chrono::milliseconds patience = std::chrono::seconds(5),
        const HeldFileWatch& watch = {});

    // Whether Acquire finished an earlier run's interrupted commit, or put
    // back the earlier files one left: the job then says
    // kFinishedInterruptedCommit. Removing what a job left behind is not
    // such a finish.
    bool FinishedInterruptedCommit() const {
        return m_finishedJournal == JournalKind::kCommit ||
               m_finishedJournal == JournalKind::kPuttingBack;
    }

private:
    FolderLock(platform::FileLock lock, CleanupRegistration cleanup)
        : m_lock(std::move(lock)), m_cleanup(std::move(cleanup)) {}
    // Declared in this order so that the lock file leaves the interrupt's
    // list before it is deleted: the name may belong to another job's lock then.
    platform::FileLock m_lock;
    CleanupRegistration m_cleanup;
    std::optional<JournalKind> m_finishedJournal;
};

// Deletes the temporary files and kept copies of Orrindale's outputs
// (IsOwnTemporaryName in output_names.h), and of the commit journal, in
// `folder` that were last written more than `age` ago: what a run killed
// outright (power cut, kill -9) left behind. A job still writing its files is
// far younger than `age`, so its files are never touched, nor is a file that
// a commit journal names. With a journal that can't be used, nothing is
// deleted. Files that can't be deleted are left for another time.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                               std::chrono::minutes age = std::chrono::hours(1));

}  // namespace orrindale
