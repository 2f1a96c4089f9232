// The folder lock: one job at a time, and what killed runs left behind.
#include "common/folder_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/atomic_file.h"
#include "common/commit_journal.h"
#include "common/file_error.h"
#include "common/interrupt_cleanup.h"
#include "support/fault_injector.h"
#include "support/temp_dir.h"

namespace orrindale {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::filesystem::file_time_type LongAgo() {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
}

TEST(FolderLock, SecondJobWaitsThenFailsAndGetsTheFolderOnceItIsFree) {
    TempDir dir;
    {
        Expected<FolderLock> first = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(first.has_value());
        const auto started = std::chrono::steady_clock::now();
        Expected<FolderLock> second =
            FolderLock::Acquire(dir.path(), std::chrono::milliseconds(200));
        ASSERT_FALSE(second.has_value());
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
        EXPECT_EQ(second.error().code, ErrorCode::kFolderBusy);
        EXPECT_NE(second.error().message.find("another review or conversion is writing"),
                  std::string::npos);
    }
    EXPECT_TRUE(dir.FileNames().empty());  // the lock file goes with the lock
    EXPECT_TRUE(FolderLock::Acquire(dir.path(), std::chrono::milliseconds(0)).has_value());
}

TEST(FolderLock, MissingFolderIsAWriteError) {
    TempDir dir;
    Expected<FolderLock> lock = FolderLock::Acquire(dir / "missing");
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(lock.error().message.find("missing"), std::string::npos);
}

// The lock file is the first file a job makes in the folder, so a folder that
// refuses it is where the user learns to choose another.
TEST(FolderLock, AFolderThatRefusesTheLockFileGetsTheAdviceForIt) {
    TempDir dir;
    testing::ScopedFaultInjector refuse(
        [](platform::FileOperation operation, const std::filesystem::path&) {
            return operation == platform::FileOperation::kLock ? EACCES : 0;
        });
    Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().message, "Could not write " + Quoted(dir.path()) +
                                        ": permission denied. Choose a folder you can write to, "
                                        "or ask for access.");
}

TEST(FolderLock, OnlyOldTemporaryFilesOfTheNamedOutputsAreRemoved) {
    TempDir dir;
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(61);
    for (const char* name : {"out.txt.0123abcd.tmp", "report.txt.89abcdef.tmp",
                             "other.txt.0123abcd.tmp", "out.txt", "out.txt.fresh0000.tmp"}) {
        WriteBytes(dir / name, "x");
        std::filesystem::last_write_time(dir / name, anHourAgo);
    }
    WriteBytes(dir / "out.txt.00000000.tmp", "a running job's");
    RemoveStaleTemporaryFiles(dir.path(), {"out.txt", "report.txt"});
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"other.txt.0123abcd.tmp", "out.txt", "out.txt.00000000.tmp",
                                        "out.txt.fresh0000.tmp"}));
}

// A kill between two renames of a commit leaves its journal: the next job
// to take the folder finishes the commit, and the clean-up of stale
// temporary files keeps what the journal still has to put in place.
TEST(FolderLock, FinishesTheCommitThatAnEarlierRunLeftHalfWay) {
    TempDir dir;
    WriteBytes(dir / "out.txt", "old out");
    WriteBytes(dir / "out.txt.0123abcd.tmp", "new out");
    WriteBytes(dir / "part 2.txt", "old part");
    const std::vector<CommitStep> steps = {{"out.txt.0123abcd.tmp", "out.txt"},
                                           {"part 2.txt", {}},
                                           {"report.txt.89abcdef.tmp", "report.txt"}};
    ASSERT_TRUE(WriteCommitJournal(dir.path(), steps).has_value());
    std::filesystem::last_write_time(dir / "out.txt.0123abcd.tmp", LongAgo());
    RemoveStaleTemporaryFiles(dir.path(), {"out.txt"});
    EXPECT_EQ(ReadBytes(dir / "out.txt.0123abcd.tmp"), "new out");

    {
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_TRUE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "new out");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
    Expected<FolderLock> again = FolderLock::Acquire(dir.path());
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->FinishedInterruptedCommit());
}

TEST(FolderLock, AJournalThatIsNotOneOfOursIsNamedAndNeverFollowed) {
    using namespace std::string_literals;
    for (const std::string& journal :
         {"half a journal"s, "orrindale commit journal\nR../escape.txt\0out.txt\0end\n"s}) {
        SCOPED_TRACE(journal);
        TempDir dir;
        WriteBytes(dir / kCommitJournalName, journal);
        const Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_FALSE(lock.has_value());
        EXPECT_EQ(lock.error().message,
                  "Could not read " + Quoted(dir / kCommitJournalName) +
                      ": it is not a commit journal that Orrindale can read. Delete it and try "
                      "again.");
        EXPECT_EQ(dir.FileNames(), std::vector<std::string>{std::string(kCommitJournalName)});
    }
}

#ifndef _WIN32
TEST(FolderLock, ALockFileThatCannotServeIsNamedWithWhatToDo) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& lockFile);
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
         "it is a folder"},
        {"a link that leads nowhere",
         [](const std::filesystem::path& f) {
             std::filesystem::create_symlink(f.parent_path() / "elsewhere", f);
         },
         "it is a symbolic link"},
        {"a link to a file",
         [](const std::filesystem::path& f) {
             WriteBytes(f.parent_path() / "elsewhere", "");
             std::filesystem::create_symlink(f.parent_path() / "elsewhere", f);
         },
         "it is a symbolic link"},
        {"a named pipe", [](const std::filesystem::path& f) { mkfifo(f.c_str(), 0600); },
         "it is not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path lockFile = dir / kFolderLockFileName;
        c.make(lockFile);
        const std::vector<std::string> before = dir.FileNames();
        const Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_FALSE(lock.has_value());
        EXPECT_EQ(lock.error().code, ErrorCode::kCannotWrite);
        EXPECT_EQ(lock.error().message, "Could not use the lock file " + Quoted(lockFile) + ": " +
                                            c.reason + ". Delete it and try again.");
        EXPECT_EQ(dir.FileNames(), before);  // the link's target is not made
    }
}

// A lock file left by another user, which we may read but not write: the
// lock needs no more than reading.
TEST(FolderLock, ALockFileWeMayNotWriteIsLockedAllTheSame) {
    TempDir dir;
    WriteBytes(dir / kFolderLockFileName, "");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(dir / kFolderLockFileName,
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    EXPECT_EXIT(
        {
            // Root may write anything: the lock is taken as another user.
            constexpr uid_t kNobody = 65534;
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                std::_Exit(2);
            }
            std::_Exit(FolderLock::Acquire(dir.path(), std::chrono::milliseconds(0)) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FolderLock, AnInterruptRemovesTheLockFile) {
    TempDir dir;
    EXPECT_EXIT(
        {
            RemoveTemporaryFilesOnInterrupt();
            Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
            if (lock) {
                std::raise(SIGTERM);
            }
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(dir.FileNames().empty());
}
#endif

}  // namespace
}  // namespace orrindale
