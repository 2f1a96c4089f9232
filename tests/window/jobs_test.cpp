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

}  // namespace
}  // namespace orrindale::window
