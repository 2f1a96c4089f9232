// Atomic output: the target changes only when the new file is complete, and no
// temporary file survives a failure.
#include "safe_output/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/file_error.h"
#include "platform/platform.h"
#include "safe_output/commit_journal.h"
#include "safe_output/folder_lock.h"
#include "support/ending_walk.h"
#include "support/fault_injector.h"
#include "support/fault_walk.h"
#include "support/file_size_limit.h"
#include "support/held_file.h"
#include "support/temp_dir.h"
#include "write_file_atomically.h"

#ifdef _WIN32
#include "platform/windows_api.h"
#endif

namespace orrindale {
namespace {

using test_support::FaultPoint;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// A commit that went through although `point` failed; what it left, the
// next jobs in the folder clear.
void ExpectCommittedDespite(const FaultPoint& point, const TempDir& dir) {
    EXPECT_TRUE(test_support::IsCleanUpAfterTheCommit(point));
    test_support::ClearWhatTheCommitLeft(dir.path());
}

// A failed commit names the output it could not write, or the journal.
bool NamesAnOutputOrTheJournal(const std::string& message) {
    return message.find(".txt\"") != std::string::npos ||
           message.find(std::string(kCommitJournalName) + "\"") != std::string::npos;
}

// The new content of each named file in `dir`, held in a temporary file beside
// it and made in the order given; the first failure to make one instead.
Expected<std::vector<TemporaryFile>> NewVersions(
    const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& contents) {
    std::vector<TemporaryFile> files;
    for (const auto& [name, content] : contents) {
        Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / name);
        if (!file) {
            return file.error();
        }
        file->Write(content);
        files.push_back(std::move(*file));
    }
    return files;
}

// The files of `files`, in order, as a commit takes them.
std::vector<TemporaryFile*> InOrder(std::vector<TemporaryFile>& files) {
    std::vector<TemporaryFile*> pointers;
    for (TemporaryFile& file : files) {
        pointers.push_back(&file);
    }
    return pointers;
}

TEST(AtomicFile, ReplacesTheTargetAndLeavesNothingElse) {
    TempDir dir;
    WriteBytes(dir / "out.txt", "old");
    ASSERT_TRUE(WriteFileAtomically(dir / "out.txt", "new\r\n").has_value());
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "new\r\n");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, MissingFolderIsAWriteErrorNamingTheTarget) {
    TempDir dir;
    const Status status = WriteFileAtomically(dir / "no such folder" / "out.txt", "x");
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    const std::string named = PathText(std::filesystem::path("no such folder") / "out.txt");
    EXPECT_NE(status.error().message.find(named), std::string::npos) << status.error().message;
}

TEST(AtomicFile, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    TempDir dir;
    // A non-empty folder in the target's place can't be replaced by a file.
    std::filesystem::create_directory(dir / "out.txt");
    WriteBytes(dir / "out.txt" / "keep", "k");
    const Status status = WriteFileAtomically(dir / "out.txt", "x");
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadBytes(dir / "out.txt" / "keep"), "k");
}

TEST(AtomicFile, UncommittedFileIsRemoved) {
    TempDir dir;
    {
        Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "out.txt");
        ASSERT_TRUE(file.has_value());
        file->Write("half");
    }
    EXPECT_TRUE(dir.FileNames().empty());
}

// Windows' own C runtime knows no exclusive open ("x"): a runtime that took
// the letter for nothing would let the second create through, and write into
// another program's file.
TEST(AtomicFile, ATakenTemporaryNameIsNeverOpenedAndAnotherIsPicked) {
    TempDir dir;
    const std::filesystem::path path = dir / "out.txt.0123abcd.tmp";
    std::FILE* first = platform::OpenFileStream(path, "wbx");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(platform::WriteToFile(first, "first"));
    ASSERT_TRUE(platform::FlushToDisk(first));
    for (const char* mode : {"wbx", "w+bx"}) {
        errno = 0;
        EXPECT_EQ(platform::OpenFileStream(path, mode), nullptr) << mode << ", while it is open";
        EXPECT_EQ(errno, EEXIST) << mode;
    }
    ASSERT_TRUE(platform::CloseFile(first));
    errno = 0;
    EXPECT_EQ(platform::OpenFileStream(path, "wbx"), nullptr) << "once it is closed";
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(path), "first");

    // Another program takes the very name the job tries first.
    std::filesystem::path taken;
    const auto takeTheFirstName = [&](platform::FileOperation operation,
                                      const std::filesystem::path& opened) {
        if (operation == platform::FileOperation::kOpen && taken.empty()) {
            taken = opened;
            WriteBytes(opened, "another program's");
        }
        return 0;
    };
    Expected<TemporaryFile> file = [&] {
        test_support::ScopedFaultInjector injector(takeTheFirstName);
        return TemporaryFile::CreateBeside(dir / "out.txt");
    }();
    ASSERT_TRUE(file.has_value()) << file.error().message;
    ASSERT_FALSE(taken.empty());
    EXPECT_NE(file->Path(), taken);
    EXPECT_EQ(OutputOfTemporaryName(file->Path().filename().string()), "out.txt");
    file->Write("new");
    ASSERT_TRUE(file->Commit().has_value());
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "new");
    EXPECT_EQ(ReadBytes(taken), "another program's");
}

// On Windows the temporary output is opened sharing nothing, so no other
// program can write (or read) it meanwhile. POSIX has no such sharing modes:
// there the writer holds an advisory lock, which every open for writing
// through the platform seam respects, so no second job can write into it;
// a program that ignores advisory locks still could.
TEST(AtomicFile, ATemporaryOutputTakesNoSecondWriterWhileItIsWritten) {
    TempDir dir;
    Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "out.txt");
    ASSERT_TRUE(file.has_value());
    file->Write("ours");
    errno = 0;
    std::FILE* second = platform::OpenFileStream(file->Path(), "r+b");
    EXPECT_EQ(second, nullptr);
#ifdef _WIN32
    EXPECT_EQ(errno, EACCES);
    HANDLE reader = CreateFileW(file->Path().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD refusal = GetLastError();
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (reader != INVALID_HANDLE_VALUE) {
        CloseHandle(reader);
    }
#else
    EXPECT_EQ(errno, EBUSY);
#endif
    if (second != nullptr) {
        std::fclose(second);
    }

    // Handed to a library that writes it by name, it is free to open again.
    file->CloseStream();
    second = platform::OpenFileStream(file->Path(), "r+b");
    ASSERT_NE(second, nullptr);
    std::fclose(second);
    ASSERT_TRUE(file->Commit().has_value());
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "ours");
}

TEST(AtomicFile, CommitTogetherReplacesAllOrNone) {
    TempDir dir;
    WriteBytes(dir / "b.txt", "old b");
    std::filesystem::create_directory(dir / "c.txt");  // in the way of the last file

    Expected<std::vector<TemporaryFile>> first =
        NewVersions(dir, {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}});
    ASSERT_TRUE(first.has_value());
    const Status status = TemporaryFile::CommitTogether({&(*first)[0], &(*first)[1], &(*first)[2]});
    ASSERT_FALSE(status.has_value());
    EXPECT_NE(status.error().message.find("c.txt"), std::string::npos);
    // a.txt did not exist before and is gone again; b.txt is back as it was.
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "old b");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"b.txt", "c.txt"}));

    Expected<std::vector<TemporaryFile>> second =
        NewVersions(dir, {{"a.txt", "new a"}, {"b.txt", "new b"}});
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(TemporaryFile::CommitTogether({&(*second)[0], &(*second)[1]}).has_value());
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "new a");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "new b");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

#ifdef _WIN32
// A watch that records what a commit tells it, with a short patience.
struct WatchRecord {
    std::vector<std::filesystem::path> waitedFor;  // what `waiting` was told, in order
    std::vector<std::string> askedToTryAgain;      // the errors `tryAgain` was asked with

    HeldFileWatch Watch(std::function<bool()> tryAgain = [] { return false; }) {
        HeldFileWatch watch;
        watch.waiting = [this](const std::filesystem::path& file) { waitedFor.push_back(file); };
        watch.tryAgain = [this, tryAgain](const Error& error) {
            askedToTryAgain.push_back(error.message);
            return tryAgain();
        };
        watch.patience = std::chrono::milliseconds(1500);
        return watch;
    }
};

// The new versions of ready.txt and report.txt in `dir`, committed together.
Status CommitReadyAndReport(const TempDir& dir, const HeldFileWatch& watch = {}) {
    Expected<std::vector<TemporaryFile>> files = NewVersions(
        dir, {{"Ready for TIN Match.txt", "new ready"}, {"Potential Errors.txt", "new report"}});
    if (!files) {
        return files.error();
    }
    return TemporaryFile::CommitTogether(InOrder(*files), {}, watch);
}

// Excel holds a workbook or list it has open without delete sharing, so
// Windows refuses to replace it until the user closes it there. The commit
// waits, then says who holds what with nothing changed, and can wait again.
TEST(AtomicFile, TargetOpenInAnotherProgramIsWaitedForThenNamedWithEveryFileKept) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "old ready");
    WriteBytes(dir / "Potential Errors.txt", "old report");
    test_support::HeldFile excel(dir / "Potential Errors.txt", test_support::kSharesReading);
    ASSERT_TRUE(excel.IsHeld());
    const std::string held = "Could not write " + Quoted(dir / "Potential Errors.txt") +
                             ": it is open in another program. Close it there and try again; "
                             "the earlier file is unchanged.";

    WatchRecord cancelled;
    const Status refused = CommitReadyAndReport(dir, cancelled.Watch());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, held);
    EXPECT_EQ(cancelled.askedToTryAgain, std::vector<std::string>{held});
    EXPECT_EQ(cancelled.waitedFor, (std::vector<std::filesystem::path>{dir / "Potential Errors.txt",
                                                                       std::filesystem::path()}));
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "old ready");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old report");
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt"}));

    // Try Again, once the user has closed the file, commits the files already written.
    WatchRecord again;
    const Status committed = CommitReadyAndReport(dir, again.Watch([&excel] {
        excel.Release();
        return true;
    }));
    ASSERT_TRUE(committed.has_value()) << committed.error().message;
    EXPECT_EQ(again.askedToTryAgain.size(), 1U);
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new ready");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "new report");
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt"}));
}

// Virus scanners and sync clients open each new file, and each file written
// anew, for a moment: the commit waits for them rather than failing.
TEST(AtomicFile, AFileHeldForAMomentIsWaitedFor) {
    for (const char* name : {"Ready for TIN Match.txt", "Potential Errors.txt"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WriteBytes(dir / "Ready for TIN Match.txt", "old ready");
        WriteBytes(dir / "Potential Errors.txt", "old report");
        test_support::HeldFile scanner(dir / name, test_support::kSharesReading);
        scanner.ReleaseAfter(std::chrono::milliseconds(400));
        const Status committed = CommitReadyAndReport(dir);
        ASSERT_TRUE(committed.has_value()) << committed.error().message;
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new ready");
        EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "new report");
    }
}

// A holder of a temporary file of our own is no user's program: the message
// says so, and the file is removed by the next job once it is let go.
TEST(AtomicFile, AHeldTemporaryFileOfOursIsNamedAsSuchAndRemovedLater) {
    TempDir dir;
    WriteBytes(dir / "Tin Match Results.xlsx", "old");
    Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "Tin Match Results.xlsx");
    ASSERT_TRUE(file.has_value());
    file->Write("new");
    ASSERT_TRUE(file->Finish().has_value());
    const std::filesystem::path temporary = file->Path();
    test_support::HeldFile scanner(temporary, test_support::kSharesReading);
    WatchRecord record;
    const Status refused = file->Commit(record.Watch());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message,
              "Could not write " + Quoted(dir / "Tin Match Results.xlsx") +
                  ": Orrindale's temporary file " + Quoted(temporary) +
                  " is held by another program, perhaps a virus scanner or a sync client. Try "
                  "again in a moment.");
    EXPECT_EQ(ReadBytes(dir / "Tin Match Results.xlsx"), "old");

    scanner.Release();
    {
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
    }
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"Tin Match Results.xlsx"});
}

// Indexers and sync clients share deletion: Windows then lets the name be
// replaced (POSIX rename semantics), and an "access denied" that such a hold
// still causes is no reason to send the user to another folder.
TEST(AtomicFile, AHolderThatSharesDeletionGetsNoAccessDeniedAdvice) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "old ready");
    WriteBytes(dir / "Potential Errors.txt", "old report");
    test_support::HeldFile indexer(dir / "Potential Errors.txt", test_support::kSharesEverything);
    ASSERT_TRUE(indexer.IsHeld());
    WatchRecord record;
    const Status status = CommitReadyAndReport(dir, record.Watch());
    if (status) {
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new ready");
        EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "new report");
    } else {
        EXPECT_EQ(status.error().message.find("Choose a folder"), std::string::npos)
            << status.error().message;
        EXPECT_NE(status.error().message.find("open in another program"), std::string::npos)
            << status.error().message;
        EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old report");
    }
}

// The commit fails half-way, and a holder opens the new ready.txt before it
// can be put back: the earlier ready.txt stays under its kept name, the
// message says what is true, and the next job, once the holder lets go,
// puts the earlier set back byte for byte.
TEST(AtomicFile, AFileHeldWhilePuttingBackIsPutBackByTheNextJob) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "old ready");
    WriteBytes(dir / "Potential Errors.txt", "old report");
    std::optional<test_support::HeldFile> scanner;
    Status status = Ok();
    {
        test_support::ScopedFaultInjector failReport(
            [&](platform::FileOperation operation, const std::filesystem::path& path) {
                if (operation != platform::FileOperation::kRename ||
                    path != dir / "Potential Errors.txt") {
                    return 0;
                }
                scanner.emplace(dir / "Ready for TIN Match.txt", test_support::kSharesReading);
                return EIO;
            });
        WatchRecord record;
        status = CommitReadyAndReport(dir, record.Watch());
    }
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(
        status.error().message,
        "Could not write " + Quoted(dir / "Potential Errors.txt") + ": " + SystemReason(EIO) +
            ". The earlier files are not all back yet: " + Quoted(dir / "Ready for TIN Match.txt") +
            " is held by another program. Close the other program and run Orrindale "
            "again on this folder: it puts the earlier files back before anything else.");
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new ready");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old report");

    scanner.reset();
    {
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_TRUE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "old ready");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old report");
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt"}));
}
#endif

#ifndef _WIN32
TEST(AtomicFile, FailedWriteKeepsTheTargetAndRemovesTheTemporaryFile) {
    TempDir dir;
    WriteBytes(dir / "out.txt", "old");
    Status status = Ok();
    {
        test_support::FileSizeLimit limit(1024);
        status = WriteFileAtomically(dir / "out.txt", std::string(100000, 'x'));
    }
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(status.error().message.find("out.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "old");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
}
#endif

TEST(AtomicFile, CommitTogetherSurvivesAFailureAtEveryStep) {
    TempDir dir;
    const auto prepare = [&] {
        WriteBytes(dir / "Ready for TIN Match.txt", "old a");
        WriteBytes(dir / "Potential Errors.txt", "old b");
    };
    Status status = Ok();
    const auto job = [&] {
        Expected<std::vector<TemporaryFile>> files = NewVersions(
            dir, {{"Ready for TIN Match.txt", "new a"}, {"Potential Errors.txt", "new b"}});
        status =
            files ? TemporaryFile::CommitTogether({&(*files)[0], &(*files)[1]}) : files.error();
    };
    test_support::WalkFaults(prepare, job, [&](const FaultPoint& point) {
        SCOPED_TRACE(point.Describe());
        if (status) {
            ExpectCommittedDespite(point, dir);
            EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new a");
            EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "new b");
            EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Potential Errors.txt",
                                                                 "Ready for TIN Match.txt"}));
            return;
        }
        EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
        EXPECT_TRUE(NamesAnOutputOrTheJournal(status.error().message)) << status.error().message;
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "old a");
        EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old b");
        EXPECT_EQ(dir.FileNames(),
                  (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt"}));
    });
}

TEST(AtomicFile, CommitTogetherRemovesFilesInTheSameCommit) {
    TempDir dir;
    WriteBytes(dir / "a.txt", "old a");
    WriteBytes(dir / "old part.txt", "old part");
    Expected<std::vector<TemporaryFile>> files =
        NewVersions(dir, {{"a.txt", "new a"}, {"report.txt", "new report"}});
    ASSERT_TRUE(files.has_value());
    // The changes made to the targets themselves, in order.
    std::vector<std::string> changes;
    const std::vector<std::filesystem::path> removals = {dir / "old part.txt",
                                                         dir / "never there.txt"};
    {
        test_support::ScopedFaultInjector recorder([&](platform::FileOperation operation,
                                                       const std::filesystem::path& path) {
            const std::string name = path.filename().string();
            if (name.starts_with(kCommitJournalName)) {
                return 0;  // the journal's own steps
            }
            if (operation == platform::FileOperation::kRename && !name.ends_with(".tmp")) {
                changes.push_back("rename to " + name);
            } else if (operation == platform::FileOperation::kRemove && !name.ends_with(".tmp")) {
                changes.push_back("remove " + name);
            }
            return 0;
        });
        ASSERT_TRUE(TemporaryFile::CommitTogether(InOrder(*files), removals).has_value());
    }
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "new a");
    EXPECT_EQ(ReadBytes(dir / "report.txt"), "new report");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a.txt", "report.txt"}));
    // The removals come after every file but the last, which goes in when
    // the set it describes is complete.
    EXPECT_EQ(changes,
              (std::vector<std::string>{"rename to a.txt", "remove old part.txt",
                                        "remove never there.txt", "rename to report.txt"}));
}

TEST(AtomicFile, CommitTogetherWithRemovalsSurvivesAFailureAtEveryStep) {
    TempDir dir;
    const std::vector<std::string> names = {"Potential Errors.txt", "Ready for TIN Match 2.txt",
                                            "Ready for TIN Match 3.txt", "Ready for TIN Match.txt"};
    const auto prepare = [&] {
        for (const std::string& name : names) {
            WriteBytes(dir / name, "old " + name);
        }
    };
    Status status = Ok();
    const auto job = [&] {
        Expected<std::vector<TemporaryFile>> files = NewVersions(
            dir,
            {{"Ready for TIN Match.txt", "new ready"}, {"Potential Errors.txt", "new report"}});
        const std::vector<std::filesystem::path> removals = {dir / "Ready for TIN Match 2.txt",
                                                             dir / "Ready for TIN Match 3.txt"};
        status = files ? TemporaryFile::CommitTogether(InOrder(*files), removals) : files.error();
    };
    std::size_t failures = 0;
    test_support::WalkFaults(prepare, job, [&](const FaultPoint& point) {
        SCOPED_TRACE(point.Describe());
        if (status) {
            ExpectCommittedDespite(point, dir);
            EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new ready");
            EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "new report");
            EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Potential Errors.txt",
                                                                 "Ready for TIN Match.txt"}));
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                std::filesystem::remove(entry.path());
            }
            return;
        }
        ++failures;
        EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
        for (const std::string& name : names) {
            EXPECT_EQ(ReadBytes(dir / name), "old " + name);
        }
        EXPECT_EQ(dir.FileNames(), names);
    });
    EXPECT_GE(failures, 10U);
}

TEST(AtomicFile, AFolderAtARemovalPathFailsTheCommitAndChangesNothing) {
    TempDir dir;
    WriteBytes(dir / "a.txt", "old a");
    std::filesystem::create_directory(dir / "part.txt");
    Expected<std::vector<TemporaryFile>> files = NewVersions(dir, {{"a.txt", "new a"}});
    ASSERT_TRUE(files.has_value());
    const std::vector<std::filesystem::path> removals = {dir / "part.txt"};
    const Status status = TemporaryFile::CommitTogether(InOrder(*files), removals);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message,
              "Could not remove " + Quoted(dir / "part.txt") + ": it is a folder, not a file.");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "old a");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "part.txt"));
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a.txt", "part.txt"}));
}

TEST(AtomicFile, AFailedRemovalSaysSoAndWhatToDo) {
    TempDir dir;
    WriteBytes(dir / "a.txt", "old a");
    WriteBytes(dir / "part.txt", "old part");
    Expected<std::vector<TemporaryFile>> files = NewVersions(dir, {{"a.txt", "new a"}});
    ASSERT_TRUE(files.has_value());
    const std::vector<std::filesystem::path> removals = {dir / "part.txt"};
    Status status = Ok();
    {
        test_support::ScopedFaultInjector refuse(
            [&](platform::FileOperation operation, const std::filesystem::path& path) {
                return operation == platform::FileOperation::kRemove && path == removals[0] ? EACCES
                                                                                            : 0;
            });
        status = TemporaryFile::CommitTogether(InOrder(*files), removals);
    }
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    EXPECT_EQ(status.error().message, "Could not remove " + Quoted(dir / "part.txt") +
                                          ": permission denied. Choose a folder you can write "
                                          "to, or ask for access.");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "old a");
    EXPECT_EQ(ReadBytes(dir / "part.txt"), "old part");
}

// A commit that fails half-way and then can't put an earlier file back must
// not leave the folder looking like one run's set: the earlier file stays
// under its kept name, the journal keeps the steps back, the message says
// what is true, and the next job in the folder puts everything back.
TEST(AtomicFile, AnEarlierFileThatCannotBePutBackIsLeftForTheNextJobToPutBack) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "old a");
    WriteBytes(dir / "Potential Errors.txt", "old b");
    Expected<std::vector<TemporaryFile>> files =
        NewVersions(dir, {{"Ready for TIN Match.txt", "new a"}, {"Potential Errors.txt", "new b"}});
    ASSERT_TRUE(files.has_value());
    Status status = Ok();
    {
        // The new a.txt goes in; b.txt can't, and neither can a.txt go back.
        int renamesOntoA = 0;
        test_support::ScopedFaultInjector refuse(
            [&](platform::FileOperation operation, const std::filesystem::path& path) {
                if (operation != platform::FileOperation::kRename) {
                    return 0;
                }
                if (path == dir / "Ready for TIN Match.txt") {
                    return ++renamesOntoA > 1 ? EIO : 0;
                }
                return path == dir / "Potential Errors.txt" ? EIO : 0;
            });
        status = TemporaryFile::CommitTogether(InOrder(*files), {});
    }
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(
        status.error().message,
        "Could not write " + Quoted(dir / "Potential Errors.txt") + ": " + SystemReason(EIO) +
            ". The earlier files are not all back yet: " + Quoted(dir / "Ready for TIN Match.txt") +
            " could not be put back (" + SystemReason(EIO) +
            "). Run Orrindale again on this folder: it puts the earlier files back "
            "before anything else.");
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new a");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old b");
    EXPECT_EQ(dir.FileNames().size(), 4U)
        << "both outputs, the ready file's kept copy and the journal";

    {
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_TRUE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "old a");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "old b");
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt"}));
}

// A kept copy that can't be removed once the commit is in is no failure, and
// no stale file either: the journal names it, so the next job in the folder
// removes it at once, whatever its age, and says nothing of it.
TEST(AtomicFile, AKeptCopyThatCannotBeRemovedIsLeftForTheNextJobToRemove) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "old a");
    WriteBytes(dir / "Potential Errors.txt", "old b");
    const auto refuseRemovingKeptCopies = [&dir](platform::FileOperation operation,
                                                 const std::filesystem::path& path) {
        return operation == platform::FileOperation::kRemove && path.parent_path() == dir.path() &&
                       OutputOfTemporaryName(PathText(path.filename())) == "Ready for TIN Match.txt"
                   ? EIO
                   : 0;
    };
    {
        Expected<std::vector<TemporaryFile>> files = NewVersions(
            dir, {{"Ready for TIN Match.txt", "new a"}, {"Potential Errors.txt", "new b"}});
        ASSERT_TRUE(files.has_value());
        test_support::ScopedFaultInjector refuse(refuseRemovingKeptCopies);
        ASSERT_TRUE(TemporaryFile::CommitTogether(InOrder(*files), {}).has_value());
    }
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "new a");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "new b");
    EXPECT_EQ(dir.FileNames().size(), 4U)
        << "both outputs, the ready file's kept copy and the journal";

    // Still held at the next job: no error, and still named for the one after.
    {
        test_support::ScopedFaultInjector refuse(refuseRemovingKeptCopies);
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_FALSE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(dir.FileNames().size(), 4U);
    {
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_FALSE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt"}));
}

TEST(AtomicFile, TemporaryNamesAreRecognised) {
    struct Case {
        std::string_view name;
        std::optional<std::string_view> output;  // the output it was made for
    };
    for (const Case& c :
         {Case{"out.txt.0123abcd.tmp", "out.txt"}, Case{"other.txt.0123abcd.tmp", "other.txt"},
          Case{"Ready for TIN Match 3.txt.89abcdef.tmp", "Ready for TIN Match 3.txt"},
          Case{"out.txt.0123ABCD.tmp", std::nullopt}, Case{"out.txt.0123abc.tmp", std::nullopt},
          Case{"out.txt.0123abcd.tmp.x", std::nullopt}, Case{".0123abcd.tmp", std::nullopt},
          Case{"out.txt", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputOfTemporaryName(c.name), c.output);
    }
}

// A rename of a file whose data is not yet on the disk can leave an empty
// file in the target's place after a power cut: the sync must come first,
// and it is no close, which only hands the data to the system.
TEST(AtomicFile, EveryFileIsSyncedAndClosedBeforeItsRename) {
    TempDir dir;
    for (const bool writtenByName : {false, true}) {
        SCOPED_TRACE(writtenByName ? "written by name" : "written through the object");
        Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "book.xlsx");
        ASSERT_TRUE(file.has_value());
        if (writtenByName) {
            file->CloseStream();
            WriteBytes(file->Path(), "the workbook");
        } else {
            file->Write("the workbook");
        }
        std::vector<platform::FileOperation> seen;
        {
            test_support::ScopedFaultInjector recorder(
                [&seen](platform::FileOperation operation, const std::filesystem::path&) {
                    seen.push_back(operation);
                    return 0;
                });
            ASSERT_TRUE(file->Commit().has_value());
        }
        const auto rename = std::find(seen.begin(), seen.end(), platform::FileOperation::kRename);
        const auto sync = std::find(seen.begin(), rename, platform::FileOperation::kSync);
        ASSERT_NE(rename, seen.end());
        EXPECT_NE(sync, rename) << "no sync before the rename";
        EXPECT_NE(std::find(sync, rename, platform::FileOperation::kClose), rename)
            << "no close between the sync and the rename";
        EXPECT_EQ(ReadBytes(dir / "book.xlsx"), "the workbook");
    }
}

#ifndef _WIN32
// The syncs that go on while a file is written are hints, but one that
// fails is a failure all the same: the sync that completes the file may not
// be told of it again.
TEST(AtomicFile, ASyncThatFailsWhileTheFileIsWrittenIsToldAtTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* writer = fdopen(ends[1], "w");
    ASSERT_NE(writer, nullptr);
    {
        platform::BackgroundSync sync(writer);
        sync.Push();
        EXPECT_EQ(sync.Stop(), EINVAL);  // a pipe can't be synced
    }
    std::fclose(writer);
    close(ends[0]);

    // A file of ours is synced as it goes, and every byte arrives.
    TempDir dir;
    Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "out.txt");
    ASSERT_TRUE(file.has_value());
    std::string written;
    for (int block = 0; block < 40; ++block) {
        const std::string bytes(64 * 1024, static_cast<char>('a' + block % 26));
        file->Write(bytes);
        written += bytes;
    }
    ASSERT_TRUE(file->Commit().has_value());
    EXPECT_EQ(ReadBytes(dir / "out.txt"), written);
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissionsAndNewFileGetsTheUsualOnes) {
    TempDir dir;
    WriteBytes(dir / "private.txt", "old");
    std::filesystem::permissions(dir / "private.txt", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically(dir / "private.txt", "new").has_value());
    EXPECT_EQ(std::filesystem::status(dir / "private.txt").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    WriteBytes(dir / "plain.txt", "made the usual way");
    ASSERT_TRUE(WriteFileAtomically(dir / "fresh.txt", "new").has_value());
    EXPECT_EQ(std::filesystem::status(dir / "fresh.txt").permissions(),
              std::filesystem::status(dir / "plain.txt").permissions());
}

TEST(AtomicFile, InterruptRemovesTheTemporaryFiles) {
    TempDir dir;
    EXPECT_EXIT(
        {
            RemoveTemporaryFilesOnInterrupt();
            Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "out.txt");
            if (file) {
                file->Write("half");
                std::raise(SIGTERM);
            }
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(dir.FileNames().empty());
}

// A job of many parts holds many temporary files at once: an interrupt
// deletes them all, however many.
TEST(AtomicFile, InterruptRemovesEveryTemporaryFileOfALongJob) {
    TempDir dir;
    EXPECT_EXIT(
        {
            RemoveTemporaryFilesOnInterrupt();
            std::vector<TemporaryFile> parts;
            for (int part = 1; part <= 150; ++part) {
                Expected<TemporaryFile> file =
                    TemporaryFile::CreateBeside(dir / ("part " + std::to_string(part) + ".txt"));
                if (!file) {
                    std::_Exit(1);
                }
                file->Write("TINs");
                parts.push_back(std::move(*file));
            }
            std::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(dir.FileNames().empty());
}

// The moment after a temporary file or a kept copy is made, before the call
// that made it has returned: the interrupt must know its name already. The
// injector makes the file itself and is then interrupted, as if the real
// call had just made it.
TEST(AtomicFile, InterruptRightAfterAFileIsMadeRemovesIt) {
    struct Case {
        const char* what;
        platform::FileOperation operation;  // the call that makes the file
    };
    for (const Case& c : {Case{"temporary file", platform::FileOperation::kOpen},
                          Case{"kept copy", platform::FileOperation::kRename}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "a.txt", "old a");
        WriteBytes(dir / "b.txt", "old b");
        Expected<TemporaryFile> a = TemporaryFile::CreateBeside(dir / "a.txt");
        Expected<TemporaryFile> b = TemporaryFile::CreateBeside(dir / "b.txt");
        ASSERT_TRUE(a && b);
        EXPECT_EXIT(
            {
                RemoveTemporaryFilesOnInterrupt();
                test_support::ScopedFaultInjector madeThenInterrupted(
                    [&](platform::FileOperation operation, const std::filesystem::path& path) {
                        if (operation == c.operation &&
                            OutputOfTemporaryName(path.filename().string()) == "a.txt") {
                            WriteBytes(path, "made");
                            std::raise(SIGTERM);
                        }
                        return 0;
                    });
                if (c.operation == platform::FileOperation::kOpen) {
                    (void)TemporaryFile::CreateBeside(dir / "a.txt");
                } else {
                    (void)TemporaryFile::CommitTogether({&*a, &*b});
                }
            },
            ::testing::KilledBySignal(SIGTERM), "");
        a = Error{};
        b = Error{};
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

// The commit of three files and a removal, ended at every step by a kill (the
// next job's lock finishes it) or by an interrupt (which waits for it once
// the journal is begun): each time the folder holds the whole earlier set or
// the whole new one.
TEST(AtomicFile, CommitTogetherEndedAtAnyStepLeavesTheOldSetOrTheNew) {
    TempDir dir;
    // Outputs' names: the next job follows a journal that names no other file.
    const std::vector<std::string> oldSet = {
        "Potential Errors.txt=old report", "Ready for TIN Match 2.txt=old b",
        "Ready for TIN Match 3.txt=old gone", "Ready for TIN Match.txt=old a"};
    const std::vector<std::string> newSet = {"Potential Errors.txt=new report",
                                             "Ready for TIN Match 2.txt=new b",
                                             "Ready for TIN Match.txt=new a"};
    const auto prepare = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove(entry.path());
        }
        for (const std::string& entry : oldSet) {
            const std::size_t split = entry.find('=');
            WriteBytes(dir / entry.substr(0, split), entry.substr(split + 1));
        }
    };
    const auto job = [&] {
        Expected<std::vector<TemporaryFile>> files =
            NewVersions(dir, {{"Ready for TIN Match.txt", "new a"},
                              {"Ready for TIN Match 2.txt", "new b"},
                              {"Potential Errors.txt", "new report"}});
        if (files) {
            const std::vector<std::filesystem::path> removals = {dir / "Ready for TIN Match 3.txt"};
            (void)TemporaryFile::CommitTogether(InOrder(*files), removals);
        }
    };
    // Each file's name and content, and anything else by its name alone.
    const auto folderSet = [&] {
        std::vector<std::string> set;
        for (const std::string& name : dir.FileNames()) {
            set.push_back(name.ends_with(".txt") ? name + "=" + ReadBytes(dir / name) : name);
        }
        return set;
    };
    const auto all = [](const FaultPoint&) { return true; };

    std::size_t endedNew = 0;
    test_support::WalkEndings(
        prepare, job, test_support::Ending::kKill, all, [&](const FaultPoint& point) {
            SCOPED_TRACE("killed at " + point.Describe());
            Expected<FolderLock> next = FolderLock::Acquire(dir.path());
            ASSERT_TRUE(next.has_value()) << next.error().message;
            next = Error{};
            RemoveStaleTemporaryFiles(dir.path(), std::chrono::minutes(-1));
            const std::vector<std::string> set = folderSet();
            EXPECT_TRUE(set == oldSet || set == newSet) << ::testing::PrintToString(set);
            endedNew += set == newSet ? 1 : 0;
        });
    EXPECT_GE(endedNew, 8U);  // every step from the journal's rename on

    bool journalBegun = false;
    test_support::WalkEndings(
        prepare, job, test_support::Ending::kInterrupt, all, [&](const FaultPoint& point) {
            SCOPED_TRACE("interrupted at " + point.Describe());
            journalBegun =
                journalBegun || point.path.filename().string().starts_with(kCommitJournalName);
            EXPECT_EQ(folderSet(), journalBegun ? newSet : oldSet);
        });
    EXPECT_TRUE(journalBegun);
}
#endif

}  // namespace
}  // namespace orrindale
