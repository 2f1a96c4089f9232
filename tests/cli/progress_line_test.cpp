// The progress line: each phase in its own words and units, and never wider
// than the terminal, however long the file's name.
#include "progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace orrindale::cli {
namespace {

TEST(ProgressText, NamesEachPhaseWithItsShareAndUnits) {
    const struct {
        JobProgress progress;
        std::string text;
    } cases[] = {
        {{JobPhase::kReadingList, 16090112, 35752240},
         "Reviewing list.txt: reading 45% (16,090,112 of 35,752,240 bytes)"},
        {{JobPhase::kReadingList, 0, 0}, "Reviewing list.txt: reading"},
        {{JobPhase::kCheckingRecords, 2, 6},
         "Reviewing list.txt: checking the records 33% (step 3 of 6)"},
        {{JobPhase::kWritingFiles, 1, 1},
         "Reviewing list.txt: writing the files 100% (1 of 1 record)"},
        {{JobPhase::kWritingWorkbook, 450000, 1000000},
         "Reviewing list.txt: writing the workbook 45% (450,000 of 1,000,000 lines)"},
        {{JobPhase::kPackingWorkbook, 5, 10},
         "Reviewing list.txt: packing the workbook 50% (5 of 10 bytes)"},
        {{JobPhase::kCheckingWorkbook, 0, 0}, "Reviewing list.txt: checking the workbook"},
        {{JobPhase::kCommitting, 0, 0}, "Reviewing list.txt: putting the files in place"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressText("Reviewing", "list.txt", c.progress, {}, 200), c.text);
    }
    EXPECT_EQ(ProgressText("Converting", "results.txt", {JobPhase::kCommitting, 0, 0},
                           "Tin Match Results.xlsx", 200),
              "Converting results.txt: Waiting for another program to let go of \"Tin Match "
              "Results.xlsx\"...");
}

// A line as wide as the terminal would wrap, and every redraw would leave a
// copy of it behind.
TEST(ProgressText, FitsTheTerminalByShorteningTheNameInItsMiddle) {
    const std::string name = "payees-of-the-northern-region-at-year-end-2026.txt";
    const JobProgress progress{JobPhase::kWritingWorkbook, 450000, 1000000};
    const std::string wide = ProgressText("Converting", name, progress, {}, 200);
    EXPECT_EQ(wide,
              "Converting " + name + ": writing the workbook 45% (450,000 of 1,000,000 lines)");
    const std::string narrow = ProgressText("Converting", name, progress, {}, 100);
    EXPECT_EQ(narrow.size(), 99U);
    EXPECT_EQ(narrow,
              "Converting payees-of-the-n...ar-end-2026.txt: writing the workbook 45% "
              "(450,000 of 1,000,000 lines)");
    for (const int columns : {80, 50, 20, 2}) {
        SCOPED_TRACE(columns);
        EXPECT_LE(ProgressText("Converting", name, progress, {}, columns).size(),
                  static_cast<std::size_t>(columns - 1));
    }
    // Characters, not bytes: a name in Japanese is shortened between them.
    EXPECT_EQ(ShortenInMiddle("日本語のファイル名.txt", 9), "日本語...txt");
    EXPECT_EQ(ShortenInMiddle("short.txt", 9), "short.txt");
}

}  // namespace
}  // namespace orrindale::cli
