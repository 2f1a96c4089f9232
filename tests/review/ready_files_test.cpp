// Lists longer than one upload takes: ready files of 100,000 records each,
// the parts of an earlier, longer list removed in the same commit, and that
// commit failing at any step without changing a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/file_error.h"
#include "report.h"
#include "report_text.h"
#include "review/review_run.h"
#include "review_files.h"
#include "safe_output/atomic_file.h"
#include "safe_output/folder_lock.h"
#include "support/ending_walk.h"
#include "support/fault_injector.h"
#include "support/fault_walk.h"
#include "support/held_file.h"
#include "support/temp_dir.h"

namespace orrindale::review {
namespace {

using report_text::CrLf;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// A list of `records` records with distinct, clean TINs from `firstTin` on.
std::string CleanList(int records, int firstTin = 100000000) {
    std::string list;
    list.reserve(static_cast<std::size_t>(records) * 20);
    for (int i = 0; i < records; ++i) {
        list += "1;" + std::to_string(firstTin + i) + ";NAME;\n";
    }
    return list;
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::filesystem::path> Paths(const TempDir& dir,
                                         const std::vector<std::string>& names) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : names) {
        paths.push_back(dir / name);
    }
    return paths;
}

TEST(ReadyFiles, A250000RecordListIsWrittenAsThreeFilesAndAShorterRunRemovesTheThird) {
    TempDir dir;
    WriteBytes(dir / "long.txt", CleanList(250000));
    const Expected<ReviewOutcome> outcome = RunReview(dir / "long.txt");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(outcome->readyFiles,
              Paths(dir, {"Ready for TIN Match.txt", "Ready for TIN Match 2.txt",
                          "Ready for TIN Match 3.txt"}));
    EXPECT_EQ(outcome->recordsReady, 250000);
    EXPECT_TRUE(outcome->removedFiles.empty());

    // In order: each file starts where the one before it ended.
    const std::string first = ReadBytes(dir / "Ready for TIN Match.txt");
    const std::string second = ReadBytes(dir / "Ready for TIN Match 2.txt");
    const std::string third = ReadBytes(dir / "Ready for TIN Match 3.txt");
    EXPECT_EQ(LineCount(first), 100000U);
    EXPECT_EQ(LineCount(second), 100000U);
    EXPECT_EQ(LineCount(third), 50000U);
    EXPECT_TRUE(first.starts_with("1;100000000;NAME;\r\n"));
    EXPECT_TRUE(first.ends_with("1;100099999;NAME;\r\n"));
    EXPECT_TRUE(second.starts_with("1;100100000;NAME;\r\n"));
    EXPECT_TRUE(third.starts_with("1;100200000;NAME;\r\n"));
    EXPECT_TRUE(third.ends_with("1;100249999;NAME;\r\n"));

    const std::string report = ReadBytes(dir / "Potential Errors.txt");
    EXPECT_NE(report.find(CrLf({"TIN Match.txt' is all set to upload.",
                                "The list is longer than one upload takes: it was written as 3 "
                                "files of at most 100000 records, Ready for TIN Match.txt to "
                                "Ready for TIN Match 3.txt.",
                                "", "Total rows: 250000, TIN too long = 0, TIN too short = 0"})),
              std::string::npos);

    WriteBytes(dir / "long.txt", CleanList(150000, 200000000));
    const Expected<ReviewOutcome> shorter = RunReview(dir / "long.txt");
    ASSERT_TRUE(shorter.has_value()) << shorter.error().message;
    EXPECT_EQ(shorter->readyFiles,
              Paths(dir, {"Ready for TIN Match.txt", "Ready for TIN Match 2.txt"}));
    EXPECT_EQ(shorter->removedFiles, Paths(dir, {"Ready for TIN Match 3.txt"}));
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match 2.txt",
                                        "Ready for TIN Match.txt", "long.txt"}));
    EXPECT_TRUE(ReadBytes(dir / "Ready for TIN Match 2.txt").ends_with("1;200149999;NAME;\r\n"));
    EXPECT_NE(ReadBytes(dir / "Potential Errors.txt").find("written as 2 files"),
              std::string::npos);
}

TEST(ReadyFiles, ExactlyOneFileOfRecordsIsOneFileWithoutThePartsLine) {
    TempDir dir;
    WriteBytes(dir / "list.txt", CleanList(3));
    const Expected<ReviewOutcome> outcome = RunReview(dir / "list.txt", 3);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(outcome->readyFiles, Paths(dir, {"Ready for TIN Match.txt"}));
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt").find("longer than one upload"),
              std::string::npos);

    WriteBytes(dir / "list.txt", CleanList(4));
    const Expected<ReviewOutcome> longer = RunReview(dir / "list.txt", 3);
    ASSERT_TRUE(longer.has_value()) << longer.error().message;
    EXPECT_EQ(longer->readyFiles,
              Paths(dir, {"Ready for TIN Match.txt", "Ready for TIN Match 2.txt"}));
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match 2.txt"), "1;100000003;NAME;\r\n");
    EXPECT_NE(ReadBytes(dir / "Potential Errors.txt")
                  .find("written as 2 files of at most 3 records, Ready for TIN Match.txt to "
                        "Ready for TIN Match 2.txt.\r\n"),
              std::string::npos);
}

TEST(ReadyFiles, OnlyReadyFilesOfAnEarlierRunInTheListsFolderAreRemoved) {
    TempDir dir;
    std::vector<std::string> kept = {
        "Ready for TIN Match 0.txt",        "Ready for TIN Match 02.txt",
        "Ready for TIN Match 1.txt",        "Ready for TIN Match 3.txt.bak",
        "Ready for TIN Match  3.txt",       "Ready for TIN Match 3x.txt",
        "Copy of Ready for TIN Match 3.txt"};
#ifndef _WIN32
    // Names that differ in case alone are other files only where case counts.
    kept.insert(kept.end(), {"Ready for TIN Match 3.TXT", "ready for tin match 4.txt"});
#endif
    for (const std::string& name : kept) {
        WriteBytes(dir / name, name);
    }
    std::filesystem::create_directories(dir / "Ready for TIN Match 7.txt");
    std::filesystem::create_directories(dir / "sub");
    WriteBytes(dir / "sub" / "Ready for TIN Match 3.txt", "another folder's");
    WriteBytes(dir / "Ready for TIN Match 3.txt", "earlier 3");
    WriteBytes(dir / "Ready for TIN Match 12.txt", "earlier 12");
    WriteBytes(dir / "list.txt", CleanList(3));

    const Expected<ReviewOutcome> outcome = RunReview(dir / "list.txt", 2);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(outcome->removedFiles,
              Paths(dir, {"Ready for TIN Match 12.txt", "Ready for TIN Match 3.txt"}));
    for (const std::string& name : kept) {
        EXPECT_EQ(ReadBytes(dir / name), name);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Ready for TIN Match 7.txt"));
    EXPECT_EQ(ReadBytes(dir / "sub" / "Ready for TIN Match 3.txt"), "another folder's");
    EXPECT_FALSE(std::filesystem::exists(dir / "Ready for TIN Match 3.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Ready for TIN Match 12.txt"));
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match 2.txt"), "1;100000002;NAME;\r\n");
}

TEST(ReadyFiles, AFailedCommitLeavesEveryEarlierFileAsItWasAndNoTemporaryFile) {
    // The earlier run wrote four parts and a report; this one writes three,
    // so its commit replaces three parts and the report and removes the fourth.
    TempDir dir;
    const std::vector<std::string> earlier = {
        "Potential Errors.txt", "Ready for TIN Match 2.txt", "Ready for TIN Match 3.txt",
        "Ready for TIN Match 4.txt", "Ready for TIN Match.txt"};
    const auto prepare = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove(entry.path());
        }
        WriteBytes(dir / "list.txt", CleanList(5));
        for (const std::string& name : earlier) {
            WriteBytes(dir / name, "earlier " + name);
        }
    };
    Expected<ReviewOutcome> outcome = Error{};
    const auto job = [&] { outcome = RunReview(dir / "list.txt", 2); };
    std::vector<std::string> everyFile = earlier;
    everyFile.push_back("list.txt");
    std::sort(everyFile.begin(), everyFile.end());
    std::size_t failures = 0;
    bool removalFailed = false;
    test_support::WalkFaults(prepare, job, [&](const test_support::FaultPoint& point) {
        SCOPED_TRACE(point.Describe());
        if (outcome) {
            EXPECT_TRUE(test_support::IsCleanUpAfterTheCommit(point));
            test_support::ClearWhatTheCommitLeft(dir.path());
            EXPECT_FALSE(std::filesystem::exists(dir / "Ready for TIN Match 4.txt"));
            EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match 3.txt"), "1;100000004;NAME;\r\n");
            return;
        }
        ++failures;
        removalFailed = removalFailed || point.path == dir / "Ready for TIN Match 4.txt";
        for (const std::string& name : earlier) {
            EXPECT_EQ(ReadBytes(dir / name), "earlier " + name) << name;
        }
        EXPECT_EQ(dir.FileNames(), everyFile);
    });
    EXPECT_GE(failures, 15U);  // the walk really went through the commit
    EXPECT_TRUE(removalFailed);
}

#ifndef _WIN32
TEST(ReadyFiles, ARemovedPartIsPutBackAsTheSameFile) {
    // Put back means the very file: its permissions and its other names too.
    TempDir dir;
    WriteBytes(dir / "list.txt", CleanList(1));
    WriteBytes(dir / "Ready for TIN Match 2.txt", "earlier 2");
    std::filesystem::permissions(dir / "Ready for TIN Match 2.txt",
                                 std::filesystem::perms::owner_read);
    std::filesystem::create_hard_link(dir / "Ready for TIN Match 2.txt", dir / "other name.txt");
    Expected<ReviewOutcome> outcome = Error{};
    {
        test_support::ScopedFaultInjector failReport(
            [](platform::FileOperation operation, const std::filesystem::path& path) {
                return operation == platform::FileOperation::kRename &&
                               path.filename() == "Potential Errors.txt"
                           ? EIO
                           : 0;
            });
        outcome = RunReview(dir / "list.txt");
    }
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(
        std::filesystem::equivalent(dir / "Ready for TIN Match 2.txt", dir / "other name.txt"));
    EXPECT_EQ(std::filesystem::status(dir / "Ready for TIN Match 2.txt").permissions(),
              std::filesystem::perms::owner_read);
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Ready for TIN Match 2.txt", "list.txt",
                                                         "other name.txt"}));
}
#endif

#ifndef _WIN32
// After a review of three parts, a review of two replaces parts 1 and 2 and
// the report and removes part 3. Ended at any step of it (any file operation
// but a read or a write) by a kill, the next job in the folder finishes what
// it began; by an interrupt, it is over at once: the folder then holds the
// whole earlier set of outputs or the whole new one, never parts of both.
TEST(ReadyFiles, AReviewEndedAtAnyStepLeavesTheEarlierOutputsOrTheNewOnes) {
    TempDir dir;
    // Each output's name and content; anything else by its name alone.
    const auto outputs = [&dir] {
        std::vector<std::string> set;
        for (const std::string& name : dir.FileNames()) {
            if (name != "long.txt" && name != "short.txt") {
                set.push_back(name.ends_with(".txt") ? name + "=" + ReadBytes(dir / name) : name);
            }
        }
        return set;
    };
    const auto lists = [&dir] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove(entry.path());
        }
        WriteBytes(dir / "long.txt", CleanList(5));
        WriteBytes(dir / "short.txt", CleanList(3, 200000000));
    };
    lists();
    ASSERT_TRUE(RunReview(dir / "long.txt", 2).has_value());
    const std::vector<std::string> earlier = outputs();
    ASSERT_EQ(earlier.size(), 4U);
    ASSERT_TRUE(RunReview(dir / "short.txt", 2).has_value());
    const std::vector<std::string> later = outputs();
    ASSERT_EQ(later.size(), 3U);

    const auto prepare = [&] {
        lists();
        for (const std::string& entry : earlier) {
            const std::size_t split = entry.find('=');
            WriteBytes(dir / entry.substr(0, split), entry.substr(split + 1));
        }
    };
    const auto job = [&] { (void)RunReview(dir / "short.txt", 2); };
    const auto step = [](const test_support::FaultPoint& point) {
        return point.operation != platform::FileOperation::kRead &&
               point.operation != platform::FileOperation::kWrite;
    };

    std::size_t endedLater = 0;
    test_support::WalkEndings(
        prepare, job, test_support::Ending::kKill, step, [&](const auto& point) {
            SCOPED_TRACE("killed at " + point.Describe());
            ASSERT_TRUE(FolderLock::Acquire(dir.path()).has_value());
            RemoveStaleTemporaryFiles(dir.path(), std::chrono::minutes(-1));
            const std::vector<std::string> left = outputs();
            EXPECT_TRUE(left == earlier || left == later) << ::testing::PrintToString(left);
            endedLater += left == later ? 1 : 0;
        });
    EXPECT_GE(endedLater, 6U);

    std::size_t interruptedLater = 0;
    test_support::WalkEndings(
        prepare, job, test_support::Ending::kInterrupt, step, [&](const auto& point) {
            SCOPED_TRACE("interrupted at " + point.Describe());
            const std::vector<std::string> left = outputs();
            EXPECT_TRUE(left == earlier || left == later) << ::testing::PrintToString(left);
            interruptedLater += left == later ? 1 : 0;
        });
    EXPECT_GE(interruptedLater, 6U);
}
#endif

TEST(ReadyFiles, StaleTemporaryFilesOfAnyPartAreCleared) {
    TempDir dir;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name :
         {"Ready for TIN Match 7.txt.0123abcd.tmp", "Ready for TIN Match.txt.89abcdef.tmp",
          "Potential Errors.txt.00000000.tmp"}) {
        WriteBytes(dir / name, "left by a killed run");
        std::filesystem::last_write_time(dir / name, old);
    }
    WriteBytes(dir / "notes.txt.0123abcd.tmp", "someone else's");
    std::filesystem::last_write_time(dir / "notes.txt.0123abcd.tmp", old);
    WriteBytes(dir / "list.txt", CleanList(1));
    ASSERT_TRUE(RunReview(dir / "list.txt").has_value());
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt",
                                        "list.txt", "notes.txt.0123abcd.tmp"}));
}

TEST(ReportFooter, SaysHowManyReadyFilesTheRecordsTake) {
    struct Case {
        int records;
        std::string partsLine;
    };
    for (const Case& c :
         {Case{0, ""}, Case{2, ""},
          Case{3,
               "The list is longer than one upload takes: it was written as 2 files of at most 2 "
               "records, Ready for TIN Match.txt to Ready for TIN Match 2.txt."},
          Case{7,
               "The list is longer than one upload takes: it was written as 4 files of at most 2 "
               "records, Ready for TIN Match.txt to Ready for TIN Match 4.txt."}}) {
        SCOPED_TRACE(c.records);
        Report report;
        WriteReportFooter(report, c.records, TinCounters{}, static_cast<std::size_t>(c.records), 2);
        const std::string footer = c.records == 0
                                       ? report_text::NoRecordFooter(0, 0, 0)
                                       : report_text::Footer(c.records, 0, 0, c.partsLine);
        EXPECT_TRUE(report.Text().ends_with(footer)) << report.Text();
    }
}

#ifdef _WIN32
// Every file in `dir` with its bytes, to show that a folder is as it was.
std::map<std::string, std::string> Contents(const TempDir& dir) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : dir.FileNames()) {
        contents[name] = ReadBytes(dir / name);
    }
    return contents;
}

// Writes `bytes` to `path` once no program holds it. The scanner below opens
// the list it saw written, sharing only reading, for as long as it opens the
// outputs: the next list can be written only after it lets go, and a list
// left unwritten would be the last one reviewed again.
void WriteWhenFree(const std::filesystem::path& path, std::string_view bytes) {
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::ofstream out(path, std::ios::binary);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            ASSERT_TRUE(out) << "could not write " << path;
            return;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), giveUpAt) << path << " stayed held";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A virus scanner opens each new file for a moment, and the ready files are
// written long before the commit: a review beside one waits for it at each
// rename and removal, and succeeds every time.
TEST(ReadyFiles, AReviewBesideAVirusScannerSucceeds) {
    TempDir dir;
    WriteBytes(dir / "long.txt", CleanList(250000));
    ASSERT_TRUE(RunReview(dir / "long.txt").has_value());
    test_support::HolderProgram scanner(
        test_support::HolderProgram::Scan(dir.path(), std::chrono::milliseconds(400)));
    ASSERT_TRUE(scanner.IsWorking());
    for (const int firstTin : {200000000, 300000000, 400000000}) {
        SCOPED_TRACE(firstTin);
        WriteWhenFree(dir / "long.txt", CleanList(150000, firstTin));
        const Expected<ReviewOutcome> outcome = RunReview(dir / "long.txt");
        ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    }
    scanner.Stop();
    EXPECT_TRUE(ReadBytes(dir / "Ready for TIN Match 2.txt").ends_with("1;400149999;NAME;\r\n"));
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match 2.txt",
                                        "Ready for TIN Match.txt", "long.txt"}));
}

// A report open in Excel for the whole review: the review waits, then fails
// naming it, and the folder holds exactly the earlier set.
TEST(ReadyFiles, AReportHeldForTheWholeReviewFailsItAndKeepsTheEarlierSet) {
    TempDir dir;
    WriteBytes(dir / "long.txt", CleanList(250000));
    ASSERT_TRUE(RunReview(dir / "long.txt").has_value());
    WriteBytes(dir / "long.txt", CleanList(150000, 200000000));
    const std::map<std::string, std::string> before = Contents(dir);
    test_support::HolderProgram excel(test_support::HolderProgram::Hold(
        dir / "Potential Errors.txt", std::chrono::minutes(5), L"r"));
    ASSERT_TRUE(excel.IsWorking());
    const Expected<ReviewOutcome> outcome = RunReview(dir / "long.txt");
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message,
              "Could not write " + Quoted(dir / "Potential Errors.txt") +
                  ": it is open in another program. Close it there and try again; the earlier "
                  "file is unchanged.");
    excel.Stop();
    EXPECT_EQ(Contents(dir), before);
}

// A review fails at its last rename, and a scanner holds the new first ready
// file while the earlier one is put back: the message says that the earlier
// files are not all back, and once the scanner lets go, the next job in the
// folder (each starts by taking the folder's lock) puts back the earlier set
// byte for byte.
TEST(ReadyFiles, AReadyFileHeldWhilePuttingBackIsPutBackByTheNextJob) {
    TempDir dir;
    WriteBytes(dir / "long.txt", CleanList(250000));
    ASSERT_TRUE(RunReview(dir / "long.txt").has_value());
    WriteBytes(dir / "long.txt", CleanList(150000, 200000000));
    const std::map<std::string, std::string> before = Contents(dir);
    std::optional<test_support::HolderProgram> scanner;
    Expected<ReviewOutcome> outcome = ReviewOutcome{};
    {
        test_support::ScopedFaultInjector failReport(
            [&](platform::FileOperation operation, const std::filesystem::path& path) {
                if (operation != platform::FileOperation::kRename ||
                    path != dir / "Potential Errors.txt") {
                    return 0;
                }
                scanner.emplace(test_support::HolderProgram::Hold(dir / "Ready for TIN Match.txt",
                                                                  std::chrono::minutes(5), L"r"));
                return EIO;
            });
        outcome = RunReview(dir / "long.txt");
    }
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(
        outcome.error().message,
        "Could not write " + Quoted(dir / "Potential Errors.txt") + ": " + SystemReason(EIO) +
            ". The earlier files are not all back yet: " + Quoted(dir / "Ready for TIN Match.txt") +
            " is held by another program. Close the other program and run Orrindale "
            "again on this folder: it puts the earlier files back before anything else.");
    EXPECT_NE(Contents(dir), before);

    scanner.reset();
    {
        Expected<FolderLock> lock = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(lock.has_value()) << lock.error().message;
        EXPECT_TRUE(lock->FinishedInterruptedCommit());
    }
    EXPECT_EQ(Contents(dir), before);
}
#endif

}  // namespace
}  // namespace orrindale::review
