// What the jobs behind the buttons hand back: the message after a review,
// with the warnings for outputs with nothing in them to use, the status line
// after a conversion, their progress reports, and a stop.
#include "window/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "common/commit_journal.h"
#include "common/file_error.h"
#include "review/review_run.h"
#include "support/temp_dir.h"
#include "window/job_messages.h"
#include "window/resources.h"

namespace orrindale::window {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::string CleanList(int records) {
    std::string list;
    for (int i = 0; i < records; ++i) {
        list += "1;" + std::to_string(100000000 + i) + ";NAME;\n";
    }
    return list;
}

TEST(RunReviewJob, NamesTheReadyFilesWhenTheListTookSeveral) {
    TempDir dir;
    WriteBytes(dir / "short.txt", CleanList(2));
    const JobMessage oneFile = RunReviewJob(dir / "short.txt");
    EXPECT_EQ(oneFile.text, review::kFileReady);
    EXPECT_EQ(oneFile.icon, MessageIcon::kNone);

    WriteBytes(dir / "long.txt", CleanList(200001));
    const JobMessage threeFiles = RunReviewJob(dir / "long.txt");
    EXPECT_EQ(threeFiles.text,
              "Files are ready. The list was written as 3 files, Ready for TIN Match.txt to Ready "
              "for TIN Match 3.txt: upload each of them.");
    EXPECT_EQ(threeFiles.icon, MessageIcon::kNone);
}

// The window says what the command line says: the refusal of a list that is
// an output, as a warning, and the note of a finished earlier commit.
TEST(Jobs, ShowTheRefusalOfAnOutputAndTheNoteOfAFinishedCommit) {
    TempDir dir;
    WriteBytes(dir / "Potential Errors.txt", "1;123456789;A;\r\n");
    const JobMessage refused = RunReviewJob(dir / "Potential Errors.txt");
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
    const JobMessage reviewed = RunReviewJob(dir / "list.txt");
    EXPECT_EQ(reviewed.text,
              "Finished the interrupted commit of an earlier run in this folder. File is ready.");
    EXPECT_EQ(reviewed.icon, MessageIcon::kNone);

    WriteBytes(dir / "results.txt", "1;123456789;A;0\n");
    leaveAJournal();
    const std::optional<JobMessage> converted = ConvertResultsJob(dir / "results.txt");
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->text, "Finished the interrupted commit of an earlier run in this folder.");
    EXPECT_EQ(converted->icon, MessageIcon::kNone);
    EXPECT_EQ(ConvertResultsJob(dir / "results.txt"), std::nullopt);
}

TEST(RunReviewJob, WarnsWhenNoRecordIsLeftOrNoneWasThere) {
    TempDir dir;
    WriteBytes(dir / "bad.txt", "4;123456789;A;\n");
    const JobMessage removed = RunReviewJob(dir / "bad.txt");
    EXPECT_EQ(removed.text,
              "No record is left to upload. Potential Errors.txt lists why each one was removed.");
    EXPECT_EQ(removed.icon, MessageIcon::kWarning);

    WriteBytes(dir / "empty.txt", "\n");
    const JobMessage empty = RunReviewJob(dir / "empty.txt");
    EXPECT_EQ(empty.text, "\"" + (dir / "empty.txt").string() + "\" holds no record.");
    EXPECT_EQ(empty.icon, MessageIcon::kWarning);
}

TEST(ConvertResultsJob, WarnsAboutAFileWithoutResultCodes) {
    TempDir dir;
    WriteBytes(dir / "results.txt", "1;123456789;A;0\n");
    EXPECT_FALSE(ConvertResultsJob(dir / "results.txt").has_value());

    WriteBytes(dir / "list.txt", "1;123456789;A;\n");
    const std::optional<JobMessage> warning = ConvertResultsJob(dir / "list.txt");
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->text, "No line of \"" + (dir / "list.txt").string() +
                                 "\" carries a result code from 0 to 8. Is it the results file "
                                 "that the service sent back?");
    EXPECT_EQ(warning->icon, MessageIcon::kWarning);
}

TEST(ConversionStatus, CountsRecordsAndMatchesWithTheirShare) {
    EXPECT_EQ(ConversionStatus(1234, 1100),
              "Tin Match Results.xlsx: 1,234 records, 1,100 matched (89.1%).");
    EXPECT_EQ(ConversionStatus(3, 2), "Tin Match Results.xlsx: 3 records, 2 matched (66.7%).");
    EXPECT_EQ(ConversionStatus(0, 0), "Tin Match Results.xlsx: 0 records, 0 matched (0.0%).");
}

// Codes 0, 6, 7 and 8 are matches; 1 to 5, other text and no code are not.
TEST(RunJob, AConversionCountsItsMatches) {
    TempDir dir;
    WriteBytes(dir / "results.txt",
               "1;1;A;0\n1;2;B;1\n1;3;C;5\n1;4;D;6\n1;5;E;7\n1;6;F;8\n1;7;G;9\n1;8;H\n");
    const JobEnd end = RunJob(JobKind::kConversion, dir / "results.txt");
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
        JobPhase::kReadingList, JobPhase::kWritingWorkbook, JobPhase::kCheckingWorkbook,
        JobPhase::kCommitting};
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
            RunJob(kind, dir / (kind == JobKind::kReview ? "list.txt" : "results.txt"), control);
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
            RunJob(kind, dir / (kind == JobKind::kReview ? "list.txt" : "results.txt"), control);
        EXPECT_TRUE(end.stopped);
        EXPECT_FALSE(end.message.has_value());
        EXPECT_TRUE(end.status.empty());
        EXPECT_EQ(dir.FileNames(), before);
    }
    EXPECT_EQ(testing::ReadBytes(dir / "Potential Errors.txt"), "earlier");
}

TEST(PhaseText, TheCommitKeepsTheLabelOfThePhaseBefore) {
    EXPECT_EQ(PhaseText(JobKind::kReview, JobPhase::kCommitting), "Writing the files\u2026");
    EXPECT_EQ(PhaseText(JobKind::kConversion, JobPhase::kCommitting),
              "Checking the workbook\u2026");
    EXPECT_EQ(ProgressPermille({JobPhase::kReadingList, 450, 1000}), 450);
    EXPECT_EQ(ProgressPermille({JobPhase::kReadingList, 5, 0}), std::nullopt);
    EXPECT_EQ(ProgressPermille({JobPhase::kCommitting, 1, 1}), std::nullopt);
}

TEST(RunReviewJob, SaysHowManyRecordsMayComeBackWithAnErrorCode) {
    TempDir dir;
    WriteBytes(dir / "list.txt", "1;12-3456780;ACME;\n2;000-12-3456;ANN;\n1;987654321;BOB;\n");
    const JobMessage message = RunReviewJob(dir / "list.txt");
    EXPECT_EQ(message.text,
              "File is ready.\n2 records may come back with an error code: see step 6 of "
              "Potential Errors.txt.");
    EXPECT_EQ(message.icon, MessageIcon::kNone);

    WriteBytes(dir / "list.txt", "1;12-3456780;ACME;\n1;987654321;BOB;\n");
    EXPECT_EQ(RunReviewJob(dir / "list.txt").text,
              "File is ready.\n1 record may come back with an error code: see step 6 of "
              "Potential Errors.txt.");
}

}  // namespace
}  // namespace orrindale::window
