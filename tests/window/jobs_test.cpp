// What the jobs behind the buttons hand back: the message after a review,
// with the warnings for outputs with nothing in them to use, the status line
// after a conversion, their progress reports, and a stop.
#include "window/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "review/review_run.h"
#include "safe_output/commit_journal.h"
#include "support/temp_dir.h"
#include "user_input/encoding.h"
#include "window/resources.h"

namespace orrindale::window {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// The box after a review; every review ends with one.
JobMessage MessageOfReview(const std::filesystem::path& list) {
    return RunJob(JobKind::kReview, {list}).message.value();
}

std::optional<JobMessage> ConversionMessage(const std::filesystem::path& results) {
    return RunJob(JobKind::kConversion, {results}).message;
}

std::string CleanList(int records) {
    std::string list;
    for (int i = 0; i < records; ++i) {
        list += "1;" + std::to_string(100000000 + i) + ";NAME;\n";
    }
    return list;
}

// The box names every file to upload, each whole on a line of its own.
TEST(RunReviewJob, NamesTheReadyFilesWhenTheListTookSeveral) {
    TempDir dir;
    WriteBytes(dir / "short.txt", CleanList(2));
    const JobMessage oneFile = MessageOfReview(dir / "short.txt");
    EXPECT_EQ(oneFile.text, review::kFileReady);
    EXPECT_EQ(oneFile.icon, MessageIcon::kInformation);

    WriteBytes(dir / "long.txt", CleanList(200001));
    const JobMessage threeFiles = MessageOfReview(dir / "long.txt");
    EXPECT_EQ(threeFiles.text,
              "Files are ready. The list was written as 3 files; upload each of them:\n"
              "Ready for TIN Match.txt\nReady for TIN Match 2.txt\nReady for TIN Match 3.txt");
    EXPECT_EQ(threeFiles.icon, MessageIcon::kInformation);
}

// The window says what the command line says: the refusal of a list that is
// an output, as a warning, and the note of a finished earlier commit.
TEST(Jobs, ShowTheRefusalOfAnOutputAndTheNoteOfAFinishedCommit) {
    TempDir dir;
    WriteBytes(dir / "Potential Errors.txt", "1;123456789;A;\r\n");
    const JobMessage refused = MessageOfReview(dir / "Potential Errors.txt");
    EXPECT_EQ(refused.text, "Could not review \"" + PathText(dir / "Potential Errors.txt") +
                                "\": Orrindale writes its own outputs under that name. Copy the "
                                "list to another name and review the copy.");
    EXPECT_EQ(refused.icon, MessageIcon::kWarning);

    const auto leaveAJournal = [&dir] {
        WriteBytes(dir / "Potential Errors.txt.0123abcd.tmp", "an earlier report");
        const std::vector<CommitStep> steps = {
            {"Potential Errors.txt.0123abcd.tmp", "Potential Errors.txt"},
            {"Ready for TIN Match 4.txt", {}}};
        ASSERT_TRUE(WriteCommitJournal(dir.path(), steps).has_value());
    };
    WriteBytes(dir / "list.txt", CleanList(1));
    leaveAJournal();
    const JobMessage reviewed = MessageOfReview(dir / "list.txt");
    EXPECT_EQ(reviewed.text,
              "Finished the interrupted commit of an earlier run in this folder. File is ready.");
    EXPECT_EQ(reviewed.icon, MessageIcon::kInformation);

    WriteBytes(dir / "results.txt", "1;123456789;A;0\n");
    leaveAJournal();
    const std::optional<JobMessage> converted = ConversionMessage(dir / "results.txt");
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->text, "Finished the interrupted commit of an earlier run in this folder.");
    EXPECT_EQ(converted->icon, MessageIcon::kInformation);
    EXPECT_EQ(ConversionMessage(dir / "results.txt"), std::nullopt);
}

// A list with nothing to upload and a file that is no results file are
// refused with a warning, and nothing is written.
TEST(Jobs, WarnAboutInputThatLeavesNothingToWrite) {
    TempDir dir;
    WriteBytes(dir / "bad.txt", "4;123456789;A;\n");
    const JobMessage removed = MessageOfReview(dir / "bad.txt");
    EXPECT_EQ(removed.text, "Nothing was written: no record of \"" + (dir / "bad.txt").string() +
                                "\" is left to upload.\n1 record has a TIN type other than 1, 2 "
                                "or 3 (step 3).");
    EXPECT_EQ(removed.icon, MessageIcon::kWarning);

    WriteBytes(dir / "results.txt", "1;123456789;A;0\n");
    EXPECT_FALSE(ConversionMessage(dir / "results.txt").has_value());
    const std::string workbook = test_support::ReadBytes(dir / "Tin Match Results.xlsx");
    WriteBytes(dir / "list.txt", "1;123456789;A;\n");
    const std::optional<JobMessage> warning = ConversionMessage(dir / "list.txt");
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->text, "No line of \"" + (dir / "list.txt").string() +
                                 "\" carries a result code from 0 to 8. Is it the results file "
                                 "that the service sent back? Nothing was written.");
    EXPECT_EQ(warning->icon, MessageIcon::kWarning);
    EXPECT_EQ(test_support::ReadBytes(dir / "Tin Match Results.xlsx"), workbook);
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"Tin Match Results.xlsx", "bad.txt",
                                                         "list.txt", "results.txt"}));
}

// Codes 0, 6, 7 and 8 are matches; 1 to 5, other text and no code are not.
TEST(RunJob, AConversionCountsItsMatches) {
    TempDir dir;
    WriteBytes(dir / "results.txt",
               "1;1;A;0\n1;2;B;1\n1;3;C;5\n1;4;D;6\n1;5;E;7\n1;6;F;8\n1;7;G;9\n1;8;H\n");
    const JobEnd end = RunJob(JobKind::kConversion, {dir / "results.txt"});
    EXPECT_FALSE(end.message.has_value());
    EXPECT_EQ(end.status, "Tin Match Results.xlsx: 8 records, 4 matched (50.0%).");
    EXPECT_EQ(end.workbook, dir / "Tin Match Results.xlsx");
}

// Every phase is reported in order, with a measure where it has one, and the
// bar never goes back within a phase.
TEST(RunJob, ReportsEachPhaseInOrder) {
    TempDir dir;
    WriteBytes(dir / "list.txt", CleanList(10000));
    WriteBytes(dir / "results.txt", "1;123456789;A;0\n");
    const std::vector<JobPhase> reviewPhases = {JobPhase::kReadingList, JobPhase::kCheckingRecords,
                                                JobPhase::kWritingFiles, JobPhase::kCommitting};
    const std::vector<JobPhase> conversionPhases = {
        JobPhase::kReadingList, JobPhase::kWritingWorkbook, JobPhase::kPackingWorkbook,
        JobPhase::kCheckingWorkbook, JobPhase::kCommitting};
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        std::vector<JobPhase> phases;
        std::vector<JobProgress> reports;
        JobControl control;
        control.report = [&](const JobProgress& progress) {
            if (phases.empty() || phases.back() != progress.phase) {
                phases.push_back(progress.phase);
            }
            reports.push_back(progress);
        };
        const JobEnd end =
            RunJob(kind, {dir / (kind == JobKind::kReview ? "list.txt" : "results.txt")}, control);
        EXPECT_FALSE(end.stopped);
        EXPECT_EQ(phases, kind == JobKind::kReview ? reviewPhases : conversionPhases);
        for (const JobProgress& progress : reports) {
            EXPECT_LE(progress.done, progress.total == 0 ? 0 : progress.total);
        }
        EXPECT_EQ(reports.front().total, kind == JobKind::kReview ? CleanList(10000).size() : 16U);
    }
}

// A stop asked for before the job starts: nothing is written, nothing said.
TEST(RunJob, AStoppedJobLeavesTheFolderAsItWas) {
    TempDir dir;
    WriteBytes(dir / "list.txt", CleanList(3));
    WriteBytes(dir / "results.txt", "1;123456789;A;0\n");
    WriteBytes(dir / "Potential Errors.txt", "earlier");
    const std::vector<std::string> before = dir.FileNames();
    std::atomic<bool> stop{true};
    JobControl control;
    control.stop = &stop;
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        const JobEnd end =
            RunJob(kind, {dir / (kind == JobKind::kReview ? "list.txt" : "results.txt")}, control);
        EXPECT_TRUE(end.stopped);
        EXPECT_FALSE(end.message.has_value());
        EXPECT_TRUE(end.status.empty());
        EXPECT_EQ(dir.FileNames(), before);
    }
    EXPECT_EQ(test_support::ReadBytes(dir / "Potential Errors.txt"), "earlier");
}

TEST(PhaseText, TheCommitOfEitherJobIsWritingTheFiles) {
    EXPECT_EQ(PhaseText(JobKind::kReview, JobPhase::kCommitting), "Writing the files\u2026");
    EXPECT_EQ(PhaseText(JobKind::kConversion, JobPhase::kCommitting), "Writing the files\u2026");
    EXPECT_EQ(PhaseText(JobKind::kConversion, JobPhase::kPackingWorkbook),
              "Packing the workbook\u2026");
    EXPECT_EQ(ProgressPermille({JobPhase::kReadingList, 450, 1000}), 450);
    EXPECT_EQ(ProgressPermille({JobPhase::kReadingList, 5, 0}), std::nullopt);
    EXPECT_EQ(ProgressPermille({JobPhase::kCommitting, 1, 1}), std::nullopt);
}

// Paths as people paste them from Explorer, a browser or a mail.
TEST(PathFromTypedText, TakesOffQuotesBlanksAndFileAddresses) {
    const struct {
        std::string typed;
        std::filesystem::path path;
    } cases[] = {
        {"/lists/payees.txt", "/lists/payees.txt"},
        {"  /lists/payees.txt \t", "/lists/payees.txt"},
        {"\"/lists/my payees.txt\"", "/lists/my payees.txt"},
        {" \"/lists/payees.txt\" ", "/lists/payees.txt"},
        {"file:///lists/my%20payees.txt", "/lists/my payees.txt"},
        {"FILE://localhost/lists/payees.txt", "/lists/payees.txt"},
        {"file:///lists/caf%C3%A9.txt", PathFromText("/lists/caf\u00e9.txt")},
        {"\"file:///lists/100%.txt\"", "/lists/100%.txt"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PathFromTypedText(c.typed), c.path);
    }
#ifdef _WIN32
    EXPECT_EQ(PathFromTypedText("file:///C:/Lists/a%20b.txt"),
              std::filesystem::path("C:/Lists/a b.txt"));
    EXPECT_EQ(PathFromTypedText("file://server/share/a.txt"),
              std::filesystem::path("//server/share/a.txt"));
#endif
}

// The file dialog opens where the person is working: the folder of the
// path in its own box, else of the other box.
TEST(BrowseFolder, IsTheFolderOfThePathInEitherBox) {
    TempDir dir;
    std::filesystem::create_directories(dir / "lists");
    std::filesystem::create_directories(dir / "results");
    WriteBytes(dir / "lists" / "payees.txt", "");
    const std::string list = (dir / "lists" / "payees.txt").string();
    const std::string results = (dir / "results" / "not yet.txt").string();
    EXPECT_EQ(BrowseFolder(list, results), dir / "lists");
    EXPECT_EQ(BrowseFolder(results, list), dir / "results");
    EXPECT_EQ(BrowseFolder("\"" + (dir / "lists").string() + "\"", ""), dir / "lists");
    EXPECT_EQ(BrowseFolder((dir / "gone" / "a.txt").string(), list), dir / "lists");
    EXPECT_EQ(BrowseFolder("", ""), std::filesystem::path());
    EXPECT_EQ(BrowseFolder("payees.txt", ""), std::filesystem::path());
}

TEST(RunReviewJob, SaysHowManyRecordsMayComeBackWithAnErrorCode) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "1;12-3456780;ACME;\n2;000-12-3456;ANN;\n1;987654321;BOB;\n");
    const JobMessage message = MessageOfReview(dir / "list.txt");
    EXPECT_EQ(message.text,
              "File is ready.\n\n2 records may come back with an error code: see step 6 of "
              "Potential Errors.txt.");
    EXPECT_EQ(message.icon, MessageIcon::kInformation);

    WriteBytes(dir / "list.txt", "1;12-3456780;ACME;\n1;987654321;BOB;\n");
    EXPECT_EQ(MessageOfReview(dir / "list.txt").text,
              "File is ready.\n\n1 record may come back with an error code: see step 6 of "
              "Potential Errors.txt.");
}

}  // namespace
}  // namespace orrindale::window
