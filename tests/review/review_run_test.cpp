// The whole review of a semicolon TIN list on disk: both outputs byte for
// byte, and the ways a run can fail without touching the user's earlier
// outputs.
#include "review/review_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/file_error.h"
#include "base/orrindale_config.h"
#include "report.h"
#include "report_text.h"
#include "review_files.h"
#include "review_records.h"
#include "safe_output/atomic_file.h"
#include "safe_output/folder_lock.h"
#include "steps.h"
#include "support/fault_injector.h"
#include "support/fault_walk.h"
#include "support/temp_dir.h"
#include "user_input/fields.h"

namespace orrindale::review {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

using report_text::CrLf;
using report_text::Footer;
using report_text::ReportAfterDate;

TEST(RunReview, WritesTheCleanedListAndTheReportBesideTheInput) {
    TempDir dir;
    const auto input = dir / "payees.txt";
    const Expected<ReviewOutcome> outcome = ReviewFile(input,
                                                       "1;12-3456789;JOHN SMITH;\r\n"
                                                       "2;987 65 4321;MARY O'BRIEN, JR.;ACCT 7\n"
                                                       "1;1234567;ACME (EAST);\n"
                                                       "1;123456789;DUPLICATE;\n"
                                                       "4;555443333;WRONG TYPE;\n"
                                                       "2;12345678A;BAD TIN;\n"
                                                       "3;222334444;  PADDED  ;");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(outcome->readyFiles,
              std::vector<std::filesystem::path>{dir / "Ready for TIN Match.txt"});
    EXPECT_EQ(outcome->reportFile, dir / "Potential Errors.txt");
    EXPECT_EQ(outcome->totalRows, 7);

    EXPECT_EQ(ReadBytes(outcome->readyFiles.at(0)),
              CrLf({"1;123456789;JOHN SMITH;", "2;987654321;MARY OBRIEN JR;ACCT 7",
                    "1;001234567;ACME EAST;", "3;222334444;PADDED;"}));
    EXPECT_EQ(
        ReportAfterDate(outcome->reportFile),
        CrLf({"File being reviewed: " + input.string(),
              "",
              "STEP 1. VERIFY TIN HAS 9 DIGITS. NO DASHES. ONLY DIGITS. AND NOT 000000000.",
              "",
              "Line 0 - Dashes removed from TIN.",
              "Line 1 - Spaces removed from TIN.",
              "Line 2 - TIN length is 7 (too short).  Needs to be 9 digits in length. A 0 has "
              "been added at the beginning.",
              "Line 5 - TIN (12345678A) contains non-numeric characters. Record deleted.",
              "Line 5 removed. TIN length too long or contains alpha characters.",
              "",
              "STEP 2. REMOVE DUPLICATE TINS.",
              "",
              "Line 0 - Identical TIN shows up again on line 3. Line 3 is removed.",
              "",
              "STEP 3. VERIFY TIN TYPE IS A 1 OR 2 OR 3.",
              "",
              "Line 3 - Type is 4, which is incorrect.",
              "Line 3 removed.",
              "",
              "STEP 4. REMOVE FOREIGN CHARACTERS FROM NAME. UPDATE NAME.",
              "",
              "Line 1 - Name contains a ,.",
              "Line 1 - Name contains a ..",
              "Line 1 - Name contains a '.",
              "Line 2 - Name contains a (.",
              "Line 2 - Name contains a ).",
              "",
              "STEP 5. REMOVE BLANK SPACES BEFORE AND AFTER SEMICOLON FROM NAME. UPDATE NAME.",
              "",
              "Line 3 - Name contained space(s) before or after the name",
              "",
              std::string(report_text::kStep6Heading),
              "",
              "Line 0 - TIN 123456789 looks like a placeholder, not a real number.",
              "Line 1 - TIN 987654321 looks like a placeholder, not a real number.",
              "Line 2 - TIN 001234567 is not an EIN the IRS issues: no EIN begins with 00.",
              ""}) +
            Footer(7, 0, 1));
    EXPECT_EQ(outcome->recordsFlagged, 3);
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Potential Errors.txt",
                                                         "Ready for TIN Match.txt", "payees.txt"}));
}

TEST(RunReview, ReadsEveryLineWhateverItsLengthAndSkipsEmptyLines) {
    TempDir dir;
    const std::string longName(600, 'N');
    const Expected<ReviewOutcome> outcome =
        ReviewFile(dir / "list.txt",
                   "\xEF\xBB\xBF"
                   "1;111111111;A;\n\n2;222222222;" +
                       longName + ";\r\n\r\n   \n3;333333333;C;\n");
    ASSERT_TRUE(outcome.has_value());
    // The line of blanks is a record (and loses its bad type), the empty lines are not.
    EXPECT_EQ(outcome->totalRows, 4);
    EXPECT_EQ(
        ReadBytes(outcome->readyFiles.at(0)),
        CrLf({"1;111111111;A;", "2;222222222;" + std::string(70, 'N') + ";", "3;333333333;C;"}));
}

TEST(RunReview, ClassicMacLineEndsSeparateTheRecords) {
    TempDir dir;
    const Expected<ReviewOutcome> outcome =
        ReviewFile(dir / "mac.txt", "1;12-3456789;JOHN SMITH;\r2;987654321;MARY JONES;A7\r\r");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(outcome->totalRows, 2);
    EXPECT_EQ(outcome->recordsReady, 2);
    EXPECT_EQ(ReadBytes(outcome->readyFiles.at(0)),
              CrLf({"1;123456789;JOHN SMITH;", "2;987654321;MARY JONES;A7"}));
}

// An empty list, a memo reviewed by mistake, or a list whose every record
// goes: empty outputs would take the place of good ones, so nothing is
// written, and the error says why in a line per step.
TEST(RunReview, AListThatLeavesNoRecordToUploadWritesNothingAndSaysWhy) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string reasons;
    };
    const std::vector<Case> cases = {
        {"empty", "", "\nThe list holds no record."},
        {"blank lines", "\n\r\n\r\n\n", "\nThe list holds no record."},
        {"a byte order mark alone", "\xEF\xBB\xBF", "\nThe list holds no record."},
        {"a memo", "Dear Pat,\nplease upload this by Friday.\n",
         "\n2 TINs are not 9 digits (step 1)."},
        {"one wrong type", "4;123456789;A;\n",
         "\n1 record has a TIN type other than 1, 2 or 3 (step 3)."},
        {"removals in two steps", "1;12345678901;TOO LONG;\n9;987654321;B;\n7;987654321;C;\n",
         "\n1 TIN is not 9 digits (step 1).\n1 record repeats the TIN of an earlier record "
         "(step 2).\n1 record has a TIN type other than 1, 2 or 3 (step 3)."},
    };
    for (const bool earlierOutputs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (earlierOutputs ? ", with earlier outputs" : ""));
            TempDir dir;
            if (earlierOutputs) {
                WriteEarlierOutputs(dir);
            }
            const Expected<ReviewOutcome> outcome = ReviewFile(dir / "list.txt", c.bytes);
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error().code, ErrorCode::kNothingToWrite);
            EXPECT_EQ(
                outcome.error().message,
                "Nothing was written: no record of \"" + (dir / "list.txt").string() +
                    "\" is left to upload." + c.reasons +
                    (earlierOutputs ? "\nThe earlier files in the folder are unchanged." : ""));
            if (earlierOutputs) {
                ExpectEarlierOutputsUntouched(dir);
                EXPECT_EQ(dir.FileNames().size(), 3U);
            } else {
                EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"list.txt"});
            }
        }
    }
}

#ifndef _WIN32
// A pipe has no size to reserve by; the list is read as it comes.
TEST(RunReview, ReadsAListFromAPipe) {
    TempDir dir;
    const auto pipe = dir / "list.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&pipe] { WriteBytes(pipe, "1;12-3456789;JOHN SMITH;\n"); });
    const Expected<ReviewOutcome> outcome = RunReview(pipe);
    writer.join();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(ReadBytes(outcome->readyFiles.at(0)), "1;123456789;JOHN SMITH;\r\n");
}
#endif

// The operations that `job` makes on files.
std::vector<platform::FileOperation> OperationsOf(const std::function<void()>& job) {
    std::vector<platform::FileOperation> seen;
    for (const test_support::FaultPoint& point : test_support::RecordOperations(job)) {
        seen.push_back(point.operation);
    }
    return seen;
}

// The commit would replace or delete the list: after a run of three parts,
// reviewing part 3 would overwrite part 1 and delete parts 2 and 3.
TEST(RunReview, RefusesAListThatIsOneOfItsOwnOutputsBeforeReadingIt) {
    TempDir dir;
    const std::vector<std::string> outputs = {"Potential Errors.txt", "Ready for TIN Match 2.txt",
                                              "Ready for TIN Match 3.txt",
                                              "Ready for TIN Match.txt"};
    for (const std::string& name : outputs) {
        WriteBytes(dir / name, "1;123456789;" + name + ";\r\n");
    }
    std::filesystem::create_hard_link(dir / "Ready for TIN Match 2.txt", dir / "hard link.txt");
    std::vector<std::string> inputs = {"Ready for TIN Match.txt", "Ready for TIN Match 3.txt",
                                       "Potential Errors.txt", "hard link.txt"};
#ifdef _WIN32
    inputs.push_back("ready for tin match 2.TXT");  // Windows ignores case in names
#else
    std::filesystem::create_symlink("Potential Errors.txt", dir / "symbolic link.txt");
    inputs.push_back("symbolic link.txt");
#endif
    const std::vector<std::string> before = dir.FileNames();
    for (const std::string& name : inputs) {
        SCOPED_TRACE(name);
        Expected<ReviewOutcome> outcome = ReviewOutcome{};
        EXPECT_EQ(OperationsOf([&] { outcome = RunReview(dir / name); }),
                  std::vector<platform::FileOperation>{});
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().code, ErrorCode::kCannotRead);
        EXPECT_EQ(outcome.error().message,
                  "Could not review " + Quoted(dir / name) +
                      ": Orrindale writes its own outputs under that name. Copy the list to "
                      "another name and review the copy.");
        EXPECT_EQ(dir.FileNames(), before);
        for (const std::string& output : outputs) {
            EXPECT_EQ(ReadBytes(dir / output), "1;123456789;" + output + ";\r\n");
        }
    }
}

#ifndef _WIN32
// "cat list | orrindale-cli review /dev/stdin" would put the outputs in /dev.
TEST(RunReview, AListReadFromADeviceIsRefusedForWantOfAFolder) {
    for (const char* device : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"}) {
        SCOPED_TRACE(device);
        Expected<ReviewOutcome> outcome = ReviewOutcome{};
        EXPECT_EQ(OperationsOf([&] { outcome = RunReview(device); }),
                  std::vector<platform::FileOperation>{});
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().message,
                  "Could not review \"" + std::string(device) +
                      "\": a list read from a device or a pipe has no folder for the outputs. "
                      "Save it as a file first.");
    }
}

// The size says it at once: reading 3.5 GB to find it out took a minute
// and more memory than the list.
TEST(RunReview, AFileLargerThanAReviewTakesIsRefusedFromItsSize) {
    TempDir dir;
    { std::ofstream make(dir / "huge.txt"); }
    std::filesystem::resize_file(dir / "huge.txt", FieldBytes::kMaxBytes + 1);  // sparse
    Expected<ReviewOutcome> outcome = ReviewOutcome{};
    {
        // A read would mean the size was not enough; it fails at once.
        test_support::ScopedFaultInjector noRead(
            [](platform::FileOperation operation, const std::filesystem::path&) {
                return operation == platform::FileOperation::kRead ? EIO : 0;
            });
        outcome = RunReview(dir / "huge.txt");
    }
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, ErrorCode::kTooLarge) << outcome.error().message;
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"huge.txt"});
}
#endif

TEST(RunReview, RunningTwiceGivesTheSameFiles) {
    TempDir dir;
    const auto input = dir / "list.txt";
    ASSERT_TRUE(ReviewFile(input, "1;1234567;A;\n").has_value());
    const std::string ready = ReadBytes(dir / "Ready for TIN Match.txt");
    const std::string report = ReadBytes(dir / "Potential Errors.txt");
    ASSERT_TRUE(RunReview(input).has_value());
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), ready);
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), report);
}

TEST(RunReview, InputsThatCannotBeReadAreErrorsThatChangeNothing) {
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;  // written unless the file is to be missing
        ErrorCode code;
        std::string inMessage;
    };
    const Case cases[] = {
        {"missing", "missing.txt", "", ErrorCode::kCannotRead, "no such file or directory"},
        {"a folder", "folder", "", ErrorCode::kCannotRead, "it is a folder"},
        {"UTF-16", "wide.txt",
         std::string("\xFF\xFE"
                     "1\0;\0",
                     6),
         ErrorCode::kUnsupportedEncoding, "ANSI or UTF-8"},
        {"UTF-16 without a byte order mark", "wide.txt",
         std::string("1\0;\0"
                     "1\0"
                     "2\0"
                     "3\0;\0A\0\r\0\n\0",
                     18),
         ErrorCode::kUnsupportedEncoding, "ANSI or UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteEarlierOutputs(dir);
        const auto input = dir / c.name;
        if (c.name == "folder") {
            std::filesystem::create_directory(input);
        } else if (!c.bytes.empty()) {
            WriteBytes(input, c.bytes);
        }
        const Expected<ReviewOutcome> outcome = RunReview(input);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().code, c.code);
        EXPECT_NE(outcome.error().message.find(input.string()), std::string::npos)
            << outcome.error().message;
        EXPECT_NE(outcome.error().message.find(c.inMessage), std::string::npos)
            << outcome.error().message;
        ExpectEarlierOutputsUntouched(dir);
    }
}

TEST(RunReview, AFailedWriteKeepsBothEarlierOutputsAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteBytes(dir / "Ready for TIN Match.txt", "earlier ready");
    // A folder where the report should go: the report can't be put in place.
    std::filesystem::create_directory(dir / "Potential Errors.txt");
    WriteBytes(dir / "Potential Errors.txt" / "keep", "");
    const Expected<ReviewOutcome> outcome = ReviewFile(dir / "list.txt", "1;123456789;A;\n");
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(outcome.error().message.find("Potential Errors.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "earlier ready");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Potential Errors.txt",
                                                         "Ready for TIN Match.txt", "list.txt"}));
}

// A disk that fills up in the middle of a write: the first bytes are in the
// temporary file, the rest never get there. The review says so and what to
// do, and the earlier outputs stay as they were, with nothing left beside them.
TEST(RunReview, AWriteCutShortByAFullDiskKeepsTheEarlierOutputsAndSaysSo) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 20000; ++i) {
        list += "1;" + std::to_string(100000000 + i) + ";PAYEE NUMBER " + std::to_string(i) + ";\n";
    }
    WriteBytes(dir / "list.txt", list);
    WriteEarlierOutputs(dir);
    Expected<ReviewOutcome> outcome = ReviewOutcome{};
    {
        // The ready file goes out in blocks: the second of them is cut short.
        int writes = 0;
        test_support::ScopedFaultInjector fullDisk(
            [&writes](platform::FileOperation operation, const std::filesystem::path&) {
                return operation == platform::FileOperation::kWrite && ++writes == 2
                           ? platform::Fault::Short(1000, ENOSPC)
                           : platform::Fault();
            });
        outcome = RunReview(dir / "list.txt");
    }
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, ErrorCode::kCannotWrite);
    EXPECT_TRUE(outcome.error().message.starts_with("Could not write \"" +
                                                    PathText(dir / "Ready for TIN Match.txt")))
        << outcome.error().message;
    EXPECT_TRUE(outcome.error().message.ends_with("Free some space on that disk and try again."))
        << outcome.error().message;
    ExpectEarlierOutputsUntouched(dir);
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Potential Errors.txt",
                                                         "Ready for TIN Match.txt", "list.txt"}));
}

TEST(RunReview, NoPathIsSelectAFileFirst) {
    const Expected<ReviewOutcome> outcome = RunReview("");
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, ErrorCode::kNoFileChosen);
    EXPECT_EQ(outcome.error().message, "Select a file first");
}

TEST(RunReview, EveryFailingFileOperationKeepsTheEarlierOutputsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto input = dir / "list.txt";
    const auto prepare = [&] {
        WriteBytes(input, "1;123456789;A;\n2;12-345;B\n3;987654321;C;7\n");
        WriteEarlierOutputs(dir);
    };
    Expected<ReviewOutcome> outcome = Error{};
    const auto job = [&] { outcome = RunReview(input); };
    std::size_t failures = 0;
    test_support::WalkFaults(prepare, job, [&](const test_support::FaultPoint& point) {
        SCOPED_TRACE(point.Describe());
        const std::vector<std::string> inputAndOutputs = {"Potential Errors.txt",
                                                          "Ready for TIN Match.txt", "list.txt"};
        if (outcome) {
            EXPECT_TRUE(test_support::IsCleanUpAfterTheCommit(point));
            test_support::ClearWhatTheCommitLeft(dir.path());
            EXPECT_NE(ReadBytes(dir / "Ready for TIN Match.txt"), "earlier ready");
            EXPECT_EQ(dir.FileNames(), inputAndOutputs);
            return;
        }
        ++failures;
        EXPECT_NE(outcome.error().message.find(dir.path().string()), std::string::npos)
            << outcome.error().message;
        ExpectEarlierOutputsUntouched(dir);
        EXPECT_EQ(dir.FileNames(), inputAndOutputs);
    });
    EXPECT_GE(failures, 10U);  // the walk really went through the job
}

#ifndef _WIN32
TEST(RunReview, AKillBetweenTheTwoRenamesLeavesANewReadyFileBesideTheOldReport) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "1;123456789;A;\n");
    WriteEarlierOutputs(dir);
    EXPECT_EXIT(
        {
            test_support::ScopedFaultInjector killer(
                [](platform::FileOperation operation, const std::filesystem::path& path) {
                    if (operation == platform::FileOperation::kRename &&
                        path.filename() == "Potential Errors.txt") {
                        std::_Exit(9);
                    }
                    return 0;
                });
            (void)RunReview(dir / "list.txt");
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "1;123456789;A;\r\n");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "earlier report");
}
#endif

TEST(RunReview, ReviewsSideBySideInOneFolderNeverMixOrLoseTheirOutputs) {
    TempDir dir;
    WriteBytes(dir / "a.txt", "1;111111111;FROM A;\n");
    WriteBytes(dir / "b.txt", "1;222222222;FROM B;\n");
    const std::string readyFromA = "1;111111111;FROM A;\r\n";
    const std::string readyFromB = "1;222222222;FROM B;\r\n";
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        Expected<ReviewOutcome> fromA = Error{};
        Expected<ReviewOutcome> fromB = Error{};
        std::thread other([&] { fromB = RunReview(dir / "b.txt"); });
        fromA = RunReview(dir / "a.txt");
        other.join();
        ASSERT_TRUE(fromA.has_value()) << fromA.error().message;
        ASSERT_TRUE(fromB.has_value()) << fromB.error().message;
        // Whichever ran last, its ready file and its report are the pair in the folder.
        const std::string ready = ReadBytes(dir / "Ready for TIN Match.txt");
        const std::string report = ReadBytes(dir / "Potential Errors.txt");
        ASSERT_TRUE(ready == readyFromA || ready == readyFromB) << ready;
        const std::string reviewed = ready == readyFromA ? "a.txt" : "b.txt";
        ASSERT_NE(report.find(PathText(dir / reviewed) + "\r\n"), std::string::npos)
            << "round " << round << ": " << ready << " beside " << report;
        ASSERT_EQ(dir.FileNames(),
                  (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt",
                                            "a.txt", "b.txt"}));
    }
}

TEST(RunReview, WaitsForAnotherJobInTheFolderAndClearsWhatKilledRunsLeft) {
    TempDir dir;
    const auto stale = dir / "Ready for TIN Match.txt.0123abcd.tmp";
    WriteBytes(stale, "left by a killed run");
    std::filesystem::last_write_time(
        stale, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    Expected<FolderLock> held = FolderLock::Acquire(dir.path());
    ASSERT_TRUE(held.has_value());
    std::thread releaser([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held = Error{};
    });
    const Expected<ReviewOutcome> outcome = ReviewFile(dir / "list.txt", "1;123456789;A;\n");
    releaser.join();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Potential Errors.txt",
                                                         "Ready for TIN Match.txt", "list.txt"}));
}

}  // namespace
}  // namespace orrindale::review
