// The five review steps: their findings, the order of their report lines, and
// which records survive with which values.
#include "review/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fields.h"

namespace orrindale::review {
namespace {

ReviewTable TableOf(const std::vector<std::string>& lines) {
    ReviewTable table;
    for (const std::string& line : lines) {
        table.Append(ExtractTinType(line), ExtractTin(line), ExtractName(line),
                     ExtractAccount(line));
    }
    return table;
}

// A table whose records differ only in the field under test.
ReviewTable TableOfTins(const std::vector<std::string>& tins) {
    ReviewTable table;
    for (std::size_t i = 0; i < tins.size(); ++i) {
        table.Append("1", tins[i], "NAME " + std::to_string(i), "");
    }
    return table;
}

ReviewTable TableOfNames(const std::vector<std::string>& names) {
    ReviewTable table;
    for (std::size_t i = 0; i < names.size(); ++i) {
        table.Append("1", std::to_string(100000000 + i), names[i], "");
    }
    return table;
}

// A whole section as the report holds it: heading, empty line, lines, empty line.
std::string Section(const std::string& heading, const std::vector<std::string>& lines) {
    std::string text = heading + "\r\n\r\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text + "\r\n";
}

const std::string kStep1 =
    "STEP 1. VERIFY TIN HAS 9 DIGITS. NO DASHES. ONLY DIGITS. AND NOT 000000000.";
const std::string kStep2 = "STEP 2. REMOVE DUPLICATE TINS.";
const std::string kStep3 = "STEP 3. VERIFY TIN TYPE IS A 1 OR 2 OR 3.";
const std::string kStep4 = "STEP 4. REMOVE FOREIGN CHARACTERS FROM NAME. UPDATE NAME.";
const std::string kStep5 =
    "STEP 5. REMOVE BLANK SPACES BEFORE AND AFTER SEMICOLON FROM NAME. UPDATE NAME.";
const std::string kRemovedStep1 = " removed. TIN length too long or contains alpha characters.";

struct TinCase {
    std::string tin;
    std::vector<std::string> findings;  // for the record at position 0
    std::string cleaned;                // "" when the record is removed
    int tooShort;
    int tooLong;
};

TEST(CheckTins, RepairsOrRemovesEachKindOfTin) {
    const TinCase cases[] = {
        {"123456789", {}, "123456789", 0, 0},
        {"12-345-6789", {"Line 0 - Dashes removed from TIN."}, "123456789", 0, 0},
        {"123 45 6789", {"Line 0 - Spaces removed from TIN."}, "123456789", 0, 0},
        {"12-34 56789",
         {"Line 0 - Dashes removed from TIN.", "Line 0 - Spaces removed from TIN."},
         "123456789",
         0,
         0},
        {"123-45-678",
         {"Line 0 - Dashes removed from TIN.",
          "Line 0 - TIN length is 8 (too short).  Needs to be 9 digits in length. A 0 has been "
          "added at the beginning."},
         "012345678",
         1,
         0},
        {"1234567",
         {"Line 0 - TIN length is 7 (too short).  Needs to be 9 digits in length. A 0 has been "
          "added at the beginning."},
         "001234567",
         1,
         0},
        {"1234567890",
         {"Line 0 - TIN length is 10 (too long).  Needs to be 9 digits in length. Record "
          "deleted.",
          "Line 0" + kRemovedStep1},
         "",
         0,
         1},
        {"12345678A",
         {"Line 0 - TIN (12345678A) contains non-numeric characters. Record deleted.",
          "Line 0" + kRemovedStep1},
         "",
         0,
         0},
        {"12A4",
         {"Line 0 - TIN length is 4 (too short).  Needs to be 9 digits in length. A 0 has been "
          "added at the beginning.",
          "Line 0 - TIN (0000012A4) contains non-numeric characters. Record deleted.",
          "Line 0" + kRemovedStep1},
         "",
         1,
         0},
        {"ABCDEFGHI",
         {"Line 0 - TIN (ABCDEFGHI) contains non-numeric characters. Record deleted.",
          "Line 0" + kRemovedStep1},
         "",
         0,
         0},
        {"1234\t6789",
         {"Line 0 - TIN (1234\t6789) contains non-numeric characters. Record deleted.",
          "Line 0" + kRemovedStep1},
         "",
         0,
         0},
        {"000000000",
         {"Line 0 - TIN is 000000000. Record deleted.", "Line 0" + kRemovedStep1},
         "",
         0,
         0},
        {"",
         {"Line 0 - TIN length is 0 (too short).  Needs to be 9 digits in length. A 0 has been "
          "added at the beginning.",
          "Line 0 - TIN is 000000000. Record deleted.", "Line 0" + kRemovedStep1},
         "",
         1,
         0},
    };
    for (const TinCase& c : cases) {
        SCOPED_TRACE("TIN \"" + c.tin + "\"");
        ReviewTable table = TableOfTins({c.tin});
        Report errors;
        TinCounters counters;
        CheckTins(table, errors, counters);
        EXPECT_EQ(errors.Text(), Section(kStep1, c.findings));
        EXPECT_EQ(table.tins.ToStrings(), c.cleaned.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.cleaned});
        EXPECT_EQ(counters.tinTooShort, c.tooShort);
        EXPECT_EQ(counters.tinTooLong, c.tooLong);
    }
}

TEST(CheckTins, RemovalLinesFollowAllFindingsHighestFirstAndSurvivorsMoveUp) {
    ReviewTable table = TableOfTins(
        {"111111111", "222222222", "X", "333333333", "444444444", "1234567890", "666666666"});
    Report errors;
    TinCounters counters;
    CheckTins(table, errors, counters);
    EXPECT_EQ(errors.Text(),
              Section(kStep1, {"Line 2 - TIN length is 1 (too short).  Needs to be 9 digits in "
                               "length. A 0 has been added at the beginning.",
                               "Line 2 - TIN (00000000X) contains non-numeric characters. "
                               "Record deleted.",
                               "Line 5 - TIN length is 10 (too long).  Needs to be 9 digits in "
                               "length. Record deleted.",
                               "Line 5" + kRemovedStep1, "Line 2" + kRemovedStep1}));
    ASSERT_EQ(table.size(), 5U);
    EXPECT_EQ(table.tins[4], "666666666");
    EXPECT_EQ(table.names[4], "NAME 6");
}

TEST(RemoveDuplicateTins, KeepsTheFirstAndReportsByFirstPositionThenLater) {
    // TIN B at 0 and 6, TIN A at 1 and 4, TIN C at 2, 3 and 5.
    ReviewTable table = TableOfTins({"B", "A", "C", "C", "A", "C", "B", "D"});
    Report errors;
    RemoveDuplicateTins(table, errors);
    EXPECT_EQ(
        errors.Text(),
        Section(kStep2, {"Line 0 - Identical TIN shows up again on line 6. Line 6 is removed.",
                         "Line 1 - Identical TIN shows up again on line 4. Line 4 is removed.",
                         "Line 2 - Identical TIN shows up again on line 3. Line 3 is removed.",
                         "Line 2 - Identical TIN shows up again on line 5. Line 5 is "
                         "removed."}));
    EXPECT_EQ(table.tins.ToStrings(), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(table.names.ToStrings(),
              (std::vector<std::string>{"NAME 0", "NAME 1", "NAME 2", "NAME 7"}));
}

TEST(RemoveDuplicateTins, SaysSoWhenThereAreNone) {
    for (const auto& tins : {std::vector<std::string>{}, std::vector<std::string>{"1", "2"}}) {
        ReviewTable table = TableOfTins(tins);
        Report errors;
        RemoveDuplicateTins(table, errors);
        EXPECT_EQ(errors.Text(), Section(kStep2, {"No duplicate TINs were found in this list."}));
        EXPECT_EQ(table.size(), tins.size());
    }
}

TEST(CheckTinTypes, RemovesEveryTypeButOneTwoThree) {
    ReviewTable table =
        TableOf({"1;1;A", "2;2;B", "4;3;C", "3;4;D", " ;5;E", "A;6;F", "12;7;G", ";8;H;", "3;9;I"});
    Report errors;
    CheckTinTypes(table, errors);
    EXPECT_EQ(errors.Text(),
              Section(kStep3, {"Line 2 - Type is 4, which is incorrect.",
                               "Line 4 - Type is  , which is incorrect.",
                               "Line 5 - Type is A, which is incorrect.",
                               "Line 7 - Type is ;, which is incorrect.", "Line 7 removed.",
                               "Line 5 removed.", "Line 4 removed.", "Line 2 removed."}));
    EXPECT_EQ(table.types.ToStrings(), (std::vector<std::string>{"1", "2", "3", "1", "3"}));
    EXPECT_EQ(table.names.ToStrings(), (std::vector<std::string>{"A", "B", "D", "G", "I"}));
}

TEST(CheckTinTypes, SaysSoWhenAllAreFine) {
    ReviewTable table = TableOf({"1;1;A", "2;2;B", "3;3;C"});
    Report errors;
    CheckTinTypes(table, errors);
    EXPECT_EQ(errors.Text(), Section(kStep3, {"All TIN types look fine."}));
    EXPECT_EQ(table.size(), 3U);
}

struct NameCase {
    std::string name;
    std::vector<std::string> step4;  // findings for the record at position 0
    std::vector<std::string> step5;
    std::string cleaned;
};

TEST(CleanAndTrimNames, RemovePunctuationCutAndTrim) {
    const std::string e = "\xC3\xA9";  // é in UTF-8, two bytes
    const std::string cut = "Line 0 - The name must be no more than 70 characters in length.";
    const std::string trimmed = "Line 0 - Name contained space(s) before or after the name";
    const NameCase cases[] = {
        {"O'BRIEN, JR",
         {"Line 0 - Name contains a ,.", "Line 0 - Name contains a '."},
         {},
         "OBRIEN JR"},
        {"A.B.C.D.E", {"Line 0 - Name contains a .."}, {}, "ABCDE"},
        {"SMITH & SONS-WEST 42 " + e, {}, {}, "SMITH & SONS-WEST 42 " + e},
        {"A , B", {"Line 0 - Name contains a ,."}, {}, "A  B"},
        {std::string(70, 'N'), {}, {}, std::string(70, 'N')},
        {std::string(71, 'N'), {cut}, {}, std::string(70, 'N')},
        // 75 characters with six full stops: 69 after the removal, no cut.
        {std::string(69, 'N') + "......",
         {"Line 0 - Name contains a .."},
         {},
         std::string(69, 'N')},
        // Cut first (the three spaces count), trimmed after.
        {"   " + std::string(70, 'N'), {cut}, {trimmed}, std::string(67, 'N')},
        // A UTF-8 name is never cut inside a character.
        {std::string(69, 'N') + e + "X", {cut}, {}, std::string(69, 'N')},
        // A Windows-1252 name is cut at 70 bytes.
        {std::string(69, 'N') + "\xE9X", {cut}, {}, std::string(69, 'N') + "\xE9"},
        // Control characters go after the punctuation, by ascending code, every
        // occurrence at once; white space is left for step 5.
        {"AB\x1B"
         "C",
         {"Line 0 - Name contains control character 0x1B."},
         {},
         "ABC"},
        {std::string("A\0B\0", 4), {"Line 0 - Name contains control character 0x00."}, {}, "AB"},
        {"X\x7F.\x1F\x0E\x08Y\x0E",
         {"Line 0 - Name contains a ..", "Line 0 - Name contains control character 0x08.",
          "Line 0 - Name contains control character 0x0E.",
          "Line 0 - Name contains control character 0x1F.",
          "Line 0 - Name contains control character 0x7F."},
         {},
         "XY"},
        {"\tJO\tHN\x0B\r", {}, {trimmed}, "JO\tHN"},
        // Removed before the cut: 70 bytes remain, nothing is cut.
        {std::string(35, 'N') + "\x01" + std::string(35, 'N'),
         {"Line 0 - Name contains control character 0x01."},
         {},
         std::string(70, 'N')},
        {"     ", {}, {trimmed}, ""},
        {"", {}, {}, ""},
        {"JOHN\t", {}, {trimmed}, "JOHN"},
        {"()[]{}<>,.\\/`~!@#$%^*_+=|:?'\"X",
         {"Line 0 - Name contains a (.",  "Line 0 - Name contains a ).",
          "Line 0 - Name contains a [.",  "Line 0 - Name contains a ].",
          "Line 0 - Name contains a {.",  "Line 0 - Name contains a }.",
          "Line 0 - Name contains a <.",  "Line 0 - Name contains a >.",
          "Line 0 - Name contains a ,.",  "Line 0 - Name contains a ..",
          "Line 0 - Name contains a \\.", "Line 0 - Name contains a /.",
          "Line 0 - Name contains a `.",  "Line 0 - Name contains a ~.",
          "Line 0 - Name contains a !.",  "Line 0 - Name contains a @.",
          "Line 0 - Name contains a #.",  "Line 0 - Name contains a $.",
          "Line 0 - Name contains a %.",  "Line 0 - Name contains a ^.",
          "Line 0 - Name contains a *.",  "Line 0 - Name contains a _.",
          "Line 0 - Name contains a +.",  "Line 0 - Name contains a =.",
          "Line 0 - Name contains a |.",  "Line 0 - Name contains a :.",
          "Line 0 - Name contains a ?.",  "Line 0 - Name contains a '.",
          "Line 0 - Name contains a \"."},
         {},
         "X"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        ReviewTable table = TableOfNames({c.name});
        Report errors;
        CleanNames(table, errors);
        TrimNames(table, errors);
        EXPECT_EQ(errors.Text(), Section(kStep4, c.step4) + Section(kStep5, c.step5));
        ASSERT_EQ(table.size(), 1U);
        EXPECT_EQ(table.names[0], c.cleaned);
    }
}

TEST(CleanAndTrimNames, NumberEachRecordByItsPosition) {
    ReviewTable table = TableOfNames({"A", " B", "C!", "D"});
    Report errors;
    CleanNames(table, errors);
    TrimNames(table, errors);
    EXPECT_EQ(errors.Text(),
              Section(kStep4, {"Line 2 - Name contains a !."}) +
                  Section(kStep5, {"Line 1 - Name contained space(s) before or after the name"}));
    EXPECT_EQ(table.names.ToStrings(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(CleanAndTrimNames, AccountNumbersLoseControlCharactersAfterTheNamesFindings) {
    ReviewTable table;
    table.Append("1", "100000000", "A.\x1B" + std::string(75, 'N'), "A\x7F-\x01\x1B\x01");
    table.Append("1", "100000001", "CLEAN",
                 "\x1B"
                 "7");
    table.Append("1", "100000002", "B!", "\tA 1\t");  // white space stays, as in names
    table.Append("1", "100000003", "C", "");
    Report errors;
    CleanNames(table, errors);
    EXPECT_EQ(errors.Text(),
              Section(kStep4, {"Line 0 - Name contains a ..",
                               "Line 0 - Name contains control character 0x1B.",
                               "Line 0 - The name must be no more than 70 characters in length.",
                               "Line 0 - Account number contains control character 0x01.",
                               "Line 0 - Account number contains control character 0x1B.",
                               "Line 0 - Account number contains control character 0x7F.",
                               "Line 1 - Account number contains control character 0x1B.",
                               "Line 2 - Name contains a !."}));
    EXPECT_EQ(table.accounts.ToStrings(), (std::vector<std::string>{"A-", "7", "\tA 1\t", ""}));
}

}  // namespace
}  // namespace orrindale::review
