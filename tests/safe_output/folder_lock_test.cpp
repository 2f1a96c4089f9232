// The folder lock: one job at a time, and what killed runs left behind.
#include "safe_output/folder_lock.h"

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

#include "base/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/platform.h"
#include "safe_output/atomic_file.h"
#include "safe_output/commit_journal.h"
#include "support/fault_injector.h"
#include "support/fault_walk.h"
#include "support/temp_dir.h"

namespace orrindale {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// Two hours back on the file clock, the one that last_write_time takes, so the value can be set on
// a file directly. It is past the age at which the default clean-up removes a temporary file: 61
// minutes is already enough for that in the test of stale files below.
std::filesystem::file_time_type LongAgo() {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
}

TEST(FolderLock, SecondJobWaitsThenFailsAndGetsTheFolderOnceItIsFree) {
    TempDir dir;
    {
        // The first lock lives until the inner block closes, so the second request meets a held
        // lock even though both come from the same process.
        Expected<FolderLock> first = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(first.has_value());
        // Taken before the call, so that the whole wait is measured, and on the steady clock,
        // which a change of the system time cannot move. Only the lower bound is checked: a slow
        // machine may take longer than 200 ms without failing the test.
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
    // With a wait of zero there is no second chance, so this passes only if the release above left
    // nothing behind that still blocks the folder.
    EXPECT_TRUE(FolderLock::Acquire(dir.path(), std::chrono::milliseconds(0)).has_value());
}

TEST(FolderLock, MissingFolderIsAWriteError) {
    TempDir dir;
    Expected<FolderLock> lock = FolderLock::Acquire(dir / "missing");
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().code, ErrorCode::kCannotWrite);
    // The message must name the folder that could not be used, not just the reason.
    EXPECT_NE(lock.error().message.find("missing"), std::string::npos);
}

// The lock file is the first file a job makes in the folder, so a folder that
// refuses it is where the user learns to choose another.
TEST(FolderLock, AFolderThatRefusesTheLockFileGetsTheAdviceForIt) {
    TempDir dir;
    // Declared after the folder, so it is destroyed first and the folder's own removal runs
    // without the injector.
    test_support::ScopedFaultInjector refuse(
        [](platform::FileOperation operation, const std::filesystem::path&) {
            // Only taking the lock fails; 0 lets every other operation run. EACCES is what becomes
            // "permission denied" and brings the advice about choosing another folder.
            return operation == platform::FileOperation::kLock ? EACCES : 0;
        });
    Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().message, "Could not write " + Quoted(dir.path()) +
                                        ": permission denied. Choose a folder you can write to, "
                                        "or ask for access.");
}

TEST(FolderLock, OnlyOldTemporaryFilesOfOrrindalesOwnOutputsAreRemoved) {
    TempDir dir;
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(61);
    // All eight are made equally old, so the name alone decides. The first four go: temporaries of
    // three outputs and of the commit journal. The other four stay: one belongs to the user's
    // payroll.xlsx, "02" is not how a ready file is numbered, one is a finished output, and
    // "fresh000" is not eight hexadecimal digits.
    for (const char* name :
         {"Potential Errors.txt.0123abcd.tmp", "Ready for TIN Match 2.txt.89abcdef.tmp",
          "Tin Match Results.xlsx.0123abcd.tmp", ".orrindale-commit.0123abcd.tmp",
          "payroll.xlsx.0123abcd.tmp", "Ready for TIN Match 02.txt.0123abcd.tmp",
          "Potential Errors.txt", "Potential Errors.txt.fresh000.tmp"}) {
        WriteBytes(dir / name, "x");
        std::filesystem::last_write_time(dir / name, anHourAgo);
    }
    // The opposite case: the name fits in full, but the file has just been written, so only its
    // age saves it from the clean-up.
    WriteBytes(dir / "Potential Errors.txt.00000000.tmp", "a running job's");
    RemoveStaleTemporaryFiles(dir.path());
    // The listing is compared in byte order, where capitals come before small letters, which puts
    // payroll.xlsx last.
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Potential Errors.txt.00000000.tmp",
                                        "Potential Errors.txt.fresh000.tmp",
                                        "Ready for TIN Match 02.txt.0123abcd.tmp",
                                        "payroll.xlsx.0123abcd.tmp"}));
}

// A kill between two renames of a commit leaves its journal: the next job
// to take the folder finishes the commit, and the clean-up of stale
// temporary files keeps what the journal still has to put in place. The
// journal holds one step of each kind that a commit of ours writes.
TEST(FolderLock, FinishesTheCommitThatAnEarlierRunLeftHalfWay) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "old ready");
    WriteBytes(dir / "Ready for TIN Match.txt.0123abcd.tmp", "new ready");
    WriteBytes(dir / "Ready for TIN Match 3.txt", "old part");
    WriteBytes(dir / "Ready for TIN Match 2.txt.fedcba98.tmp", "kept part");
    WriteBytes(dir / "Tin Match Results.xlsx.00c0ffee.tmp", "kept workbook");
    // A step with two names renames the first to the second; one with an empty second name deletes
    // the first. The source of the Potential Errors step is not in the folder, as if that step
    // needed no more work: finishing must pass over it and go on to the steps after it.
    const std::vector<CommitStep> steps = {
        {"Ready for TIN Match.txt.0123abcd.tmp", "Ready for TIN Match.txt"},
        {"Ready for TIN Match 3.txt", {}},
        {"Potential Errors.txt.89abcdef.tmp", "Potential Errors.txt"},
        {"Ready for TIN Match 2.txt.fedcba98.tmp", {}},
        {"Tin Match Results.xlsx.00c0ffee.tmp", "Tin Match Results.xlsx"}};
    ASSERT_TRUE(WriteCommitJournal(dir.path(), steps).has_value());
    // Only this file is made old. By name and age the clean-up below would remove it, so its
    // survival shows that being named in the journal protects it.
    std::filesystem::last_write_time(dir / "Ready for TIN Match.txt.0123abcd.tmp", LongAgo());
    RemoveStaleTemporaryFiles(dir.path());
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt.0123abcd.tmp"), "new ready");

    {
        // The lock is let go at the end of this block, so the listing further down contains no
        // lock file.
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_TRUE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new ready");
    EXPECT_EQ(ReadBytes(dir / "Tin Match Results.xlsx"), "kept workbook");
    // Both deletions were made, the missing source produced no file, and the journal itself is
    // gone.
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Ready for TIN Match.txt", "Tin Match Results.xlsx"}));
    // With the journal gone there is nothing to finish, so the flag tells of this one acquisition
    // and not of the folder's past.
    Expected<FolderLock> again = FolderLock::Acquire(dir.path());
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->FinishedInterruptedCommit());
}

// A journal is plain text that anyone who can write in the folder may leave,
// or a damaged disk may garble. One with a step that no commit of ours makes
// is refused whole, even after steps of ours: no file is renamed, removed or
// written, and the clean-up of stale files that follows a lock removes nothing.
TEST(FolderLock, AJournalThatNamesAFileOrrindaleDoesNotWriteIsRefusedAndNothingIsTouched) {
    struct Case {
        const char* what;
        std::vector<CommitStep> steps;
        // The name that the error must quote. Where both names of a step are foreign, as with
        // evil.txt and list.txt, it is the target; where the target is one of our outputs, it is
        // the source.
        const char* named;
    };
    // Knowing each name by itself is not enough: a rename must go from a temporary file to the
    // very output it was made for. That is why the temporary of Potential Errors.txt may not
    // become Ready for TIN Match.txt, although both names are ours.
    const Case cases[] = {
        {"the deletion of a workbook of the user's", {{"payroll.xlsx", {}}}, "payroll.xlsx"},
        {"another file put in the place of the user's list",
         {{"evil.txt", "list.txt"}},
         "list.txt"},
        {"a temporary file put in the place of the user's list",
         {{"list.txt.0123abcd.tmp", "list.txt"}},
         "list.txt"},
        {"a file of the user's put in the place of an output",
         {{"payroll.xlsx", "Potential Errors.txt"}},
         "payroll.xlsx"},
        {"one output's temporary file put in the place of another output",
         {{"Potential Errors.txt.0123abcd.tmp", "Ready for TIN Match.txt"}},
         "Potential Errors.txt.0123abcd.tmp"},
        {"an output put in the place of another",
         {{"Potential Errors.txt", "Ready for TIN Match.txt"}},
         "Potential Errors.txt"},
        {"the deletion of a temporary file of the user's",
         {{"payroll.xlsx.0123abcd.tmp", {}}},
         "payroll.xlsx.0123abcd.tmp"},
        {"the deletion of a name that is only like a ready file's",
         {{"Ready for TIN Match 1.txt", {}}},
         "Ready for TIN Match 1.txt"},
        {"the deletion of the lock", {{".orrindale.lock", {}}}, ".orrindale.lock"},
        {"steps of ours, then one that is not",
         {{"Ready for TIN Match.txt.0123abcd.tmp", "Ready for TIN Match.txt"},
          {"Ready for TIN Match 2.txt", {}},
          {"payroll.xlsx", {}}},
         "payroll.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Every file that a case names exists, apart from the lock, so a step cannot go
        // unperformed merely because its source is missing.
        for (const char* name :
             {"payroll.xlsx", "list.txt", "evil.txt", "Potential Errors.txt",
              "Ready for TIN Match.txt", "Ready for TIN Match 2.txt", "Ready for TIN Match 1.txt",
              "Potential Errors.txt.0123abcd.tmp", "Ready for TIN Match.txt.0123abcd.tmp",
              "list.txt.0123abcd.tmp", "payroll.xlsx.0123abcd.tmp"}) {
            // Each file holds its own name, so a rename over another file shows up as a name with
            // the wrong contents even where the list of names would look right.
            WriteBytes(dir / name, name);
            std::filesystem::last_write_time(dir / name, LongAgo());
        }
        // Writing accepts any steps; they are judged when the journal is read, which is what lets
        // the test plant foreign ones.
        ASSERT_TRUE(WriteCommitJournal(dir.path(), c.steps).has_value());
        const auto folder = [&dir] {
            std::vector<std::string> files;
            for (const std::string& name : dir.FileNames()) {
                files.push_back(name + "=" + ReadBytes(dir / name));
            }
            return files;
        };
        // Taken after the journal is written and before any lock, so the comparison at the end
        // also demands that the journal stays and the lock file goes.
        const std::vector<std::string> before = folder();

        const std::filesystem::path journal = dir / kCommitJournalName;
        // The recorder lets each operation really run while noting it, so the contents can still
        // be compared afterwards. A failed ASSERT inside leaves only this lambda, and the checks
        // below it still run.
        const std::vector<test_support::FaultPoint> operations =
            test_support::RecordOperations([&] {
                const Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
                ASSERT_FALSE(lock.has_value());
                EXPECT_EQ(lock.error().code, ErrorCode::kCannotRead);
                EXPECT_EQ(lock.error().message,
                          "Could not use the commit journal " + Quoted(journal) +
                              ": it names a file that Orrindale does not write (\"" + c.named +
                              "\"). Delete the journal and try again.");
                // A negative age puts the limit in the future, so even a file written this moment
                // counts as stale. The temporaries of our own outputs would go if the refused
                // journal did not hold the clean-up back.
                RemoveStaleTemporaryFiles(dir.path(), std::chrono::minutes(-1));
            });
        // Taking and letting go of the lock, and reading the journal: nothing else.
        for (const test_support::FaultPoint& operation : operations) {
            // Reads and closes arrive with an empty path, and so do writes and flushes. The kind
            // of operation must therefore be checked too, or a write would pass as reading the
            // journal.
            const bool readsTheJournal =
                (operation.operation == platform::FileOperation::kOpen &&
                 operation.path == journal) ||
                ((operation.operation == platform::FileOperation::kRead ||
                  operation.operation == platform::FileOperation::kClose) &&
                 operation.path.empty());
            EXPECT_TRUE(operation.path == dir / kFolderLockFileName || readsTheJournal)
                << operation.Describe();
        }
        EXPECT_EQ(folder(), before);
    }
}

TEST(FolderLock, AJournalThatIsNotOneOfOursIsNamedAndNeverFollowed) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal, including the zero bytes between the fields; a plain C
    // string would end at the first one. The second journal has a believable heading but names a
    // file outside the folder.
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
        // The journal is left for the user to delete, and neither a lock file nor out.txt appears.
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
             // Here the target exists and could be opened, yet the link is refused just the same:
             // what counts is the entry itself and not where it leads.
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
        // Listed after the obstacle is made, so it includes the target in the case where the link
        // has one.
        const std::vector<std::string> before = dir.FileNames();
        // Opening a named pipe for reading normally blocks until a writer comes, so for that case
        // the call must also return at all.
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
    // Opened to everyone because the child may run as another user, who has to reach the lock file
    // in here.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(dir / kFolderLockFileName,
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    // The statement runs in a child process, so giving up root there does not touch the test
    // program. Leaving by _Exit skips destructors, so the child does not delete the folder that
    // the parent still owns.
    EXPECT_EXIT(
        {
            // Root may write anything: the lock is taken as another user.
            constexpr uid_t kNobody = 65534;
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                // Differs from the 1 of a refused lock, so the exit code tells a failed change of
                // user from a failed lock.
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
                // Raised while the lock is still held, so its destructor never runs and only the
                // interrupt clean-up can remove the file. Had the lock failed, the child would run
                // off the end of the statement, which the death test reports as a failure.
                std::raise(SIGTERM);
            }
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(dir.FileNames().empty());
}
#endif

}  // namespace
}  // namespace orrindale
