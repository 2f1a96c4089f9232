// The message the "Run" button ends with, for a list that fits one upload
// and for one that takes several ready files.
#include "window/jobs.h"

#include <gtest/gtest.h>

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
