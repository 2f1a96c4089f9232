// The messages the "Run" and "Convert" buttons end with: for a list that
// fits one upload and for one that takes several ready files, and the
// warnings for outputs with nothing in them to use.
#include "window/jobs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/commit_journal.h"
#include "common/file_error.h"
#include "support/temp_dir.h"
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
    EXPECT_EQ(oneFile.text, kFileReady);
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
        WriteBytes(dir / "notes.txt.0123abcd.tmp", "notes");
        const std::vector<CommitStep> steps = {{"notes.txt.0123abcd.tmp", "notes.txt"},
                                               {"old notes.txt", {}}};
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

}  // namespace
}  // namespace orrindale::window
