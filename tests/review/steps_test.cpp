// The six review steps: their findings, the order of their report lines, and
// which records survive with which values.
#include "steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_strings.h"
#include "user_input/fields.h"

namespace orrindale::review {
namespace {

ReviewTable TableOf(const std::vector<std::string>& lines) {
    ReviewTable table;
    std::string scratch;
    for (const std::string& line : lines) {
        const InputFields fields = SplitInputLine(line, scratch);
        table.fields->Append(fields.type, fields.tin, fields.name, fields.account);
    }
    return table;
}

// A table whose records differ only in the field under test.
ReviewTable TableOfTins(const std::vector<std::string>& tins) {
    ReviewTable table;
    for (std::size_t i = 0; i < tins.size(); ++i) {
        table.fields->Append("1", tins[i], "NAME " + std::to_string(i), "");
    }
    return table;
}

ReviewTable TableOfNames(const std::vector<std::string>& names) {
    ReviewTable table;
    for (std::size_t i = 0; i < names.size(); ++i) {
        table.fields->Append("1", std::to_string(100000000 + i), names[i], "");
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
        EXPECT_EQ(ToStrings(table.tins), c.cleaned.empty() ? std::vector<std::string>{}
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
    EXPECT_EQ(ToStrings(table.tins), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(ToStrings(table.names),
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
    EXPECT_EQ(ToStrings(table.types), (std::vector<std::string>{"1", "2", "3", "1", "3"}));
    EXPECT_EQ(ToStrings(table.names), (std::vector<std::string>{"A", "B", "D", "G", "I"}));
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
    EXPECT_EQ(ToStrings(table.names), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(CleanAndTrimNames, AccountNumbersLoseControlCharactersAfterTheNamesFindings) {
    ReviewTable table;
    table.fields->Append("1", "100000000", "A.\x1B" + std::string(75, 'N'), "A\x7F-\x01\x1B\x01");
    table.fields->Append("1", "100000001", "CLEAN",
                         "\x1B"
                         "7");
    table.fields->Append("1", "100000002", "B!", "\tA 1\t");  // white space stays, as in names
    table.fields->Append("1", "100000003", "C", "");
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
    EXPECT_EQ(ToStrings(table.accounts), (std::vector<std::string>{"A-", "7", "\tA 1\t", ""}));
}

const std::string kStep6 =
    "STEP 6. LOOK FOR RECORDS THE SERVICE IS LIKELY TO ANSWER WITH AN ERROR. THEY STAY IN THE "
    "FILE.";

// A record as step 1 leaves it: its TIN as written (dashes and all), which
// step 6 looks back at, and the nine digits that step 1 made of it.
ReviewTable TableAfterStepOne(const std::string& type, const std::string& writtenTin,
                              const std::string& name) {
    ReviewTable table;
    table.fields->Append(type, writtenTin, name, "");
    std::string digits = writtenTin;
    std::erase(digits, '-');
    table.tins.Set(0, digits);
    return table;
}

TEST(FlagLikelyRejections, FlagsWhatTheServiceIsLikelyToRejectAndKeepsTheRecord) {
    const struct {
        std::string type;
        std::string tin;  // as written
        std::string name;
        std::vector<std::string> findings;  // for line 0
    } cases[] = {
        {"1", "12-3456780", "ACME SUPPLY & SONS-EAST", {}},
        {"1",
         "111111111",
         "ACME",
         {"Line 0 - TIN 111111111 looks like a placeholder, not a real number."}},
        {"2",
         "123456789",
         "ANN",
         {"Line 0 - TIN 123456789 looks like a placeholder, not a real number."}},
        // A placeholder gets no other TIN finding, not even for how it was written.
        {"1",
         "987-65-4321",
         "ANN",
         {"Line 0 - TIN 987654321 looks like a placeholder, not a real number."}},
        {"1",
         "07-1234567",
         "ACME",
         {"Line 0 - TIN 071234567 is not an EIN the IRS issues: no EIN begins with 07."}},
        {"1",
         "971234567",
         "ACME",
         {"Line 0 - TIN 971234567 is not an EIN the IRS issues: no EIN begins with 97."}},
        {"1", "951234567", "ACME", {}},
        {"2",
         "000-12-3456",
         "ANN",
         {"Line 0 - TIN 000123456 is neither an SSN nor an ITIN that is issued."}},
        {"2",
         "666-12-3456",
         "ANN",
         {"Line 0 - TIN 666123456 is neither an SSN nor an ITIN that is issued."}},
        {"2",
         "123-00-4567",
         "ANN",
         {"Line 0 - TIN 123004567 is neither an SSN nor an ITIN that is issued."}},
        {"2",
         "123-45-0000",
         "ANN",
         {"Line 0 - TIN 123450000 is neither an SSN nor an ITIN that is issued."}},
        {"2", "912-70-1234", "ANN", {}},
        {"2", "999-99-1234", "ANN", {}},
        {"2", "900-50-1234", "ANN", {}},
        {"2",
         "912-66-1234",
         "ANN",
         {"Line 0 - TIN 912661234 is neither an SSN nor an ITIN that is issued."}},
        {"2",
         "912-89-1234",
         "ANN",
         {"Line 0 - TIN 912891234 is neither an SSN nor an ITIN that is issued."}},
        {"2",
         "912-49-1234",
         "ANN",
         {"Line 0 - TIN 912491234 is neither an SSN nor an ITIN that is issued."}},
        {"3", "071234567", "ANN", {}},
        {"3",
         "000123456",
         "ANN",
         {"Line 0 - TIN 000123456 is neither an SSN or ITIN nor an EIN that is issued."}},
        {"3", "956661234", "ANN", {}},
        {"1",
         "123-45-6788",
         "ANN",
         {"Line 0 - TIN was written as an SSN (123-45-6788) but its type is 1, EIN."}},
        {"2",
         "12-3456788",
         "ACME",
         {"Line 0 - TIN was written as an EIN (12-3456788) but its type is 2, SSN."}},
        {"1",
         "078-05-1120",
         "ANN",
         {"Line 0 - TIN 078051120 is not an EIN the IRS issues: no EIN begins with 07.",
          "Line 0 - TIN was written as an SSN (078-05-1120) but its type is 1, EIN."}},
        {"3", "123-45-6788", "ANN", {}},
        {"1", "123456788", "", {"Line 0 - Name is empty."}},
        {"1", "123456788", "1234 & 5678", {"Line 0 - Name holds no letter."}},
        {"1",
         "123456788",
         "JOSÉ\tGARCÍA ÉL\tÑ",
         {"Line 0 - Name holds characters the service does not take: É tab Í Ñ."}},
        {"1",
         "123456788",
         "CAF\xE9 \x0B",
         {"Line 0 - Name holds characters the service does not take: 0xE9 0x0B."}},
        {"1",
         "123456788",
         "€ 1",
         {"Line 0 - Name holds no letter.",
          "Line 0 - Name holds characters the service does not take: €."}},
        {"1", "123456788", std::string(40, 'A'), {}},
        {"1",
         "123456788",
         std::string(41, 'A'),
         {"Line 0 - Name is longer than 40 characters, the most the service's file format gives a "
          "name."}},
        // Forty characters, 79 bytes: not too long.
        {"1",
         "123456788",
         "A" +
             [] {
                 std::string n;
                 for (int k = 0; k < 39; ++k) {
                     n += "É";
                 }
                 return n;
             }(),
         {"Line 0 - Name holds characters the service does not take: É."}},
        {"1",
         "00-0000000",
         "",
         {"Line 0 - TIN 000000000 looks like a placeholder, not a real number.",
          "Line 0 - Name is empty."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.tin + " " + c.name);
        ReviewTable table = TableAfterStepOne(c.type, c.tin, c.name);
        Report errors;
        const std::int64_t flagged = FlagLikelyRejections(table, errors);
        EXPECT_EQ(errors.Text(),
                  Section(kStep6, c.findings.empty()
                                      ? std::vector<std::string>{"No such records were found."}
                                      : c.findings));
        EXPECT_EQ(flagged, c.findings.empty() ? 0 : 1);
        EXPECT_EQ(table.size(), 1U);
    }
}

TEST(FlagLikelyRejections, NumbersRecordsByTheirPlaceInTheFinalList) {
    ReviewTable table = TableOf({"1;12-3456780;ACME;", "2;123-45-6788;ANN;", "1;555555555;BOB;",
                                 "2;12-3456788;;", "3;123456788;CAROL;"});
    Report errors;
    TinCounters counters;
    CheckTins(table, errors, counters);
    Report step6;
    EXPECT_EQ(FlagLikelyRejections(table, step6), 2);
    EXPECT_EQ(
        step6.Text(),
        Section(kStep6, {"Line 2 - TIN 555555555 looks like a placeholder, not a real number.",
                         "Line 3 - TIN was written as an EIN (12-3456788) but its type is 2, SSN.",
                         "Line 3 - Name is empty."}));
    EXPECT_EQ(table.size(), 5U);
}

}  // namespace
}  // namespace orrindale::review
