// The names of Orrindale's own files: the numbered ready files, and the rule
// that tells its outputs, temporary files and kept copies from the user's.
#include "safe_output/output_names.h"

#include <gtest/gtest.h>

namespace orrindale {
namespace {

TEST(OutputNames, ReadyFilesAreNumberedFromTheSecondOn) {
    // Numbers count from 1, but the first file carries none, so "Ready for TIN Match 1.txt" is
    // never produced.
    EXPECT_EQ(ReadyFileName(1), "Ready for TIN Match.txt");
    EXPECT_EQ(ReadyFileName(2), "Ready for TIN Match 2.txt");
    EXPECT_EQ(ReadyFileName(12), "Ready for TIN Match 12.txt");

    struct Case {
        const char* name;
        bool ready;
    };
    // The name must match to the letter, with one space and a number from 2 up without leading
    // zeros. The thirty-digit number is accepted although it fits no built-in integer, so the
    // digits have to be judged as text and not converted.
    for (const Case& c :
         {Case{"Ready for TIN Match.txt", true}, Case{"Ready for TIN Match 2.txt", true},
          Case{"Ready for TIN Match 10.txt", true},
          Case{"Ready for TIN Match 123456789012345678901234567890.txt", true},
          Case{"Ready for TIN Match 1.txt", false}, Case{"Ready for TIN Match 0.txt", false},
          Case{"Ready for TIN Match 02.txt", false}, Case{"Ready for TIN Match .txt", false},
          Case{"Ready for TIN Match  3.txt", false}, Case{"Ready for TIN Match -3.txt", false},
          Case{"Ready for TIN Match 3x.txt", false}, Case{"Ready for TIN Match 3.TXT", false},
          Case{"Ready for TIN Match 3.txt.bak", false}, Case{"Ready for TIN Match3.txt", false},
          Case{"ready for tin match 3.txt", false},
          Case{"Copy of Ready for TIN Match 3.txt", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReadyFileName(c.name), c.ready);
    }
}

// Only what a job of ours writes, spelled as it spells it: a journal or the
// clean-up may delete nothing else.
TEST(OutputNames, OwnFilesAreTheOutputsOfEitherJobAndTheirTemporaries) {
    // A name can be an output, a temporary or neither, and no case is both.
    struct Case {
        const char* name;
        bool output;
        bool temporary;
    };
    // A temporary name is an output's full name, then a dot, eight lowercase hexadecimal digits
    // and ".tmp". What precedes the suffix must itself pass as an output: "Ready for TIN Match
    // 1.txt.0123abcd.tmp" fails because its base does, and a doubled suffix fails because its base
    // is a temporary. The journal and the lock are neither kind, so no journal step may name them.
    for (const Case& c : {
             Case{"Ready for TIN Match.txt", true, false},
             Case{"Ready for TIN Match 7.txt", true, false},
             Case{"Potential Errors.txt", true, false},
             Case{"Tin Match Results.xlsx", true, false},
             Case{"Ready for TIN Match.txt.0123abcd.tmp", false, true},
             Case{"Ready for TIN Match 7.txt.89abcdef.tmp", false, true},
             Case{"Potential Errors.txt.00000000.tmp", false, true},
             Case{"Tin Match Results.xlsx.ffffffff.tmp", false, true},
             Case{"Ready for TIN Match 1.txt", false, false},
             Case{"Ready for TIN Match 1.txt.0123abcd.tmp", false, false},
             Case{"potential errors.txt", false, false},
             Case{"Potential Errors.txt.0123ABCD.tmp", false, false},
             Case{"Potential Errors.txt.0123abc.tmp", false, false},
             Case{"Potential Errors.txt.0123abcd.tmp.0123abcd.tmp", false, false},
             Case{"Tin Match Results.xlsx.bak", false, false},
             Case{"payroll.xlsx", false, false},
             Case{"payroll.xlsx.0123abcd.tmp", false, false},
             Case{".orrindale-commit", false, false},
             Case{".orrindale.lock", false, false},
             Case{"", false, false},
         }) {
        SCOPED_TRACE(c.name);
        // Both questions are asked of each name, so a rule that grows too wide on one side shows
        // up even where the other answer is right.
        EXPECT_EQ(IsOwnOutputName(c.name), c.output);
        EXPECT_EQ(IsOwnTemporaryName(c.name), c.temporary);
    }
}

}  // namespace
}  // namespace orrindale
