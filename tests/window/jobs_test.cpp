// The messages the "Run" and "Convert" buttons end with: for a list that
// fits one upload and for one that takes several ready files, and the
// warnings for outputs with nothing in them to use.
#include "window/jobs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
