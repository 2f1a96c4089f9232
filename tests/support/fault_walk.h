// Walks a job through every file operation it makes, failing each one in turn
// through the platform seam, so a test can check what every failure leaves.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "safe_output/commit_journal.h"
#include "safe_output/folder_lock.h"
#include "support/fault_injector.h"

namespace orrindale::test_support {

struct FaultPoint {
    std::size_t index = 0;  // the failed operation, counting from 0 in the job's order
    platform::FileOperation operation{};
    std::filesystem::path path;  // what the operation concerned; empty for reads and writes

    // For SCOPED_TRACE.
    std::string Describe() const {
        static constexpr const char* kNames[] = {"open",  "read",   "seek",   "write", "sync",
                                                 "close", "rename", "remove", "lock"};
        return "operation " + std::to_string(index) + " (" + kNames[static_cast<int>(operation)] +
               " " + path.string() + ")";
    }
};

// The operations `job` makes when nothing fails.
inline std::vector<FaultPoint> RecordOperations(const std::function<void()>& job) {
    std::vector<FaultPoint> seen;
    {
        ScopedFaultInjector recorder(
            [&seen](platform::FileOperation operation, const std::filesystem::path& path) {
                seen.push_back({seen.size(), operation, path});
                return 0;
            });
        job();
    }
    return seen;
}

// Runs `job` once for every operation it makes, failing that one operation
// with `failure` (an errno value), and calls `check` after each run. `prepare`
// runs before each run, outside the injector, to lay out the folder afresh.
inline void WalkFaults(const std::function<void()>& prepare, const std::function<void()>& job,
                       const std::function<void(const FaultPoint&)>& check, int failure = EIO) {
    prepare();
    const std::vector<FaultPoint> points = RecordOperations(job);
    for (const FaultPoint& point : points) {
        prepare();
        {
            std::size_t count = 0;
            ScopedFaultInjector injector(
                [&](platform::FileOperation, const std::filesystem::path&) {
                    return count++ == point.index ? failure : 0;
                });
            job();
        }
        check(point);
    }
}

// Whether a failure at `point` may leave a commit made: only the clean-up
// after its last rename can fail so (deleting a kept copy, syncing the
// folder before the journal goes).
inline bool IsCleanUpAfterTheCommit(const FaultPoint& point) {
    return point.operation == platform::FileOperation::kRemove ||
           point.operation == platform::FileOperation::kSync;
}

// Clears what such a commit left in `folder` as the next jobs there would:
// the journal, and kept copies once they are stale.
inline void ClearWhatTheCommitLeft(const std::filesystem::path& folder) {
    (void)FinishInterruptedCommit(folder);
    RemoveStaleTemporaryFiles(folder, std::chrono::minutes(-1));
}

}  // namespace orrindale::test_support
