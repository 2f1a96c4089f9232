// Rows of the results workbook from single lines: type words, result codes,
// account numbers, encodings and the cleaning of cell text; the Summary's rows.
#include "results_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "user_input/fields.h"

namespace orrindale::results {

void PrintTo(const ResultRow& row, std::ostream* out) {
    static constexpr const char* kFills[] = {"none", "green", "red", "yellow"};
    *out << "{\"" << row.typeWord << "\", \"" << row.tin << "\", \"" << row.name << "\", \""
         << row.resultText << "\", " << kFills[static_cast<int>(row.fill)] << ", \"" << row.account
         << "\", code " << (row.code ? std::to_string(*row.code) : "none") << "}";
}

void PrintTo(const SummaryRow& row, std::ostream* out) {
    *out << "{\"" << row.label << "\", fill " << static_cast<int>(row.fill) << ", " << row.records
         << ", " << row.share << "}";
}

namespace {

constexpr std::string_view kMatch = "0: TIN and Name combination matches IRS records.";
constexpr std::string_view kNoMatch = "3: TIN and Name combination does not match IRS records.";

// The code is the first character of the expected meaning.
ResultRow Row(std::string_view type, std::string_view tin, std::string_view name,
              std::string_view result = {}, ResultFill fill = ResultFill::kNone,
              std::string_view account = {}) {
    std::optional<std::uint8_t> code;
    if (!result.empty()) {
        code = static_cast<std::uint8_t>(result[0] - '0');
    }
    return {type, std::string(tin), std::string(name), result, fill, std::string(account), code};
}

TEST(ResultRows, LineToRow) {
    const struct {
        std::string_view line;
        ResultRow expected;
    } cases[] = {
        {"1;012345678;ALPHA SUPPLY;0",
         Row("EIN", "012345678", "ALPHA SUPPLY", kMatch, ResultFill::kGreen)},
        {"2;123456789;BETA SERVICES;3",
         Row("SSN", "123456789", "BETA SERVICES", kNoMatch, ResultFill::kRed)},
        {"3;123456789;GAMMA;3", Row("UNKNOWN", "123456789", "GAMMA", kNoMatch, ResultFill::kRed)},
        // The service appends the code after every field it was sent, an
        // account number included: the code is what follows the last separator.
        {"1;123456789;ALPHA SUPPLY;A100;0",
         Row("EIN", "123456789", "ALPHA SUPPLY", kMatch, ResultFill::kGreen, "A100")},
        // With fewer than three separators there is no code at all.
        {"1;123456789;JOHN SMITH", Row("EIN", "123456789", "")},
        {"0", Row("", "", "")},
        {"1;123456789", Row("EIN", "", "1")},
        // Types and codes are whole texts, compared without trimming.
        {"4;123456789;DELTA;0", Row("", "123456789", "DELTA", kMatch, ResultFill::kGreen)},
        {" 1;123456789;DELTA;0", Row("", "123456789", "DELTA", kMatch, ResultFill::kGreen)},
        {"12;123456789;DELTA;0", Row("EIN", "123456789", "DELTA", kMatch, ResultFill::kGreen)},
        {"1;123456789;DELTA; 0", Row("EIN", "123456789", "DELTA")},
        {"1;123456789;DELTA;0 ", Row("EIN", "123456789", "DELTA")},
        {"1;123456789;DELTA;00", Row("EIN", "123456789", "DELTA")},
        {"1;123456789;DELTA;9", Row("EIN", "123456789", "DELTA")},
        {"1;123456789;DELTA;", Row("EIN", "123456789", "DELTA")},
        {"1;123456789;DELTA;;", Row("EIN", "123456789", "DELTA")},
        {"1;123456789;DELTA;ACCT 7;", Row("EIN", "123456789", "DELTA", {}, {}, "ACCT 7")},
        {";123456789;DELTA;0", Row("", "DELTA", "DELTA", kMatch, ResultFill::kGreen)},
        {"", Row("", "", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MakeResultRow(c.line), c.expected);
    }
}

// A plain ASCII line is cut into its cells in one scan of its own; it must
// cut where the field operations do, quirks and all (with one semicolon, the
// name is what stands before it).
TEST(ResultRows, APlainLineIsCutWhereTheFieldOperationsCutIt) {
    for (const std::string line :
         {"1", "1;", ";", ";;", ";;;", "1;A", "1;A;B", "NAME;0", "1;A;B;0", ";1;2;3;4",
          "2;123;N;A;B;7", "3;;;;", "1;123456789;NAME;ACCT;0", ";;x;;0", "1;2;3;8 ", "x;;"}) {
        SCOPED_TRACE(line);
        const ResultRow row = MakeResultRow(line);
        EXPECT_EQ(row.typeWord, TinTypeWord(ExtractTinType(line)));
        EXPECT_EQ(row.tin, ExtractTin(line));
        EXPECT_EQ(row.name, ExtractResultName(line));
        EXPECT_EQ(row.account, ResultAccountNumber(line));
        EXPECT_EQ(row.resultText, DescribeResultCode(ExtractResultCode(line)).text);
    }
}

TEST(ResultRows, AccountNumberLiesBetweenTheThirdAndTheLastSeparator) {
    const struct {
        std::string_view line;
        std::string_view account;
    } cases[] = {
        {"1;123456789;ALPHA SUPPLY;A100;0", "A100"},
        {"1;123456789;ALPHA SUPPLY;0", ""},  // three separators: none
        {"1;123456789;ALPHA SUPPLY;;0", ""},
        {"1;123456789;ALPHA SUPPLY; A 100 ;3", " A 100 "},
        // An account number that holds separators itself keeps them.
        {"1;123456789;ALPHA SUPPLY;A;100;;0", "A;100;"},
        {";;;;", ""},
        {";;;X;", "X"},
        {"1;123456789", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ResultAccountNumber(c.line), c.account);
        EXPECT_EQ(MakeResultRow(c.line).account, c.account);
    }
    // The cell shows it as any other text: Windows-1252 read, control characters gone.
    EXPECT_EQ(MakeResultRow("1;123456789;N;\xC9\tA\x01;0").account, "\xC3\x89 A");
    EXPECT_EQ(MakeResultRow("1;123456789;N;\x01;0").account, "");
}

TEST(ResultRows, SummaryCountsEveryLineOnce) {
    ResultTally tally;
    for (const std::string_view line :
         {"1;1;A;0", "1;2;B;0", "1;3;C;3", "1;4;D;A-1;8", "1;5;E;9", "", "1;6;F;0"}) {
        tally.Add(MakeResultRow(line));
    }
    const auto rows = MakeSummaryRows(tally);
    ASSERT_EQ(rows.size(), 11U);
    const std::uint64_t records[] = {3, 0, 0, 1, 0, 0, 0, 0, 1, 2, 7};
    const ResultFill fills[] = {ResultFill::kGreen,  ResultFill::kRed,    ResultFill::kRed,
                                ResultFill::kRed,    ResultFill::kRed,    ResultFill::kRed,
                                ResultFill::kYellow, ResultFill::kYellow, ResultFill::kYellow,
                                ResultFill::kNone,   ResultFill::kNone};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 2));
        EXPECT_EQ(rows[k].records, records[k]);
        EXPECT_EQ(rows[k].fill, fills[k]);
        EXPECT_DOUBLE_EQ(rows[k].share, static_cast<double>(records[k]) / 7);
        if (k < 9) {
            EXPECT_EQ(rows[k].label, DescribeResultCode(std::to_string(k)).text);
        }
    }
    EXPECT_EQ(rows[9].label, "No valid result code");
    EXPECT_EQ(rows[10].label, "Total");
}

TEST(ResultRows, SummaryOfNoLinesHasNoShares) {
    for (const SummaryRow& row : MakeSummaryRows(ResultTally{})) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.records, 0U);
        EXPECT_EQ(row.share, 0.0);  // not the NaN of 0 / 0
    }
    ResultTally noCode;
    noCode.Add(MakeResultRow("1;123456789;NAME"));
    const auto rows = MakeSummaryRows(noCode);
    EXPECT_EQ(rows[0].share, 0.0);
    EXPECT_EQ(rows[9], (SummaryRow{"No valid result code", ResultFill::kNone, "", 1, 1.0}));
    EXPECT_EQ(rows[10], (SummaryRow{"Total", ResultFill::kNone, "", 1, 1.0}));
}

// The fill that shows each outcome, and what the payer does about it: codes 1
// to 5 and 8 ask something of the payer, and go to the Follow-up sheet.
TEST(ResultRows, EachCodeHasItsFillAndWhatToDo) {
    const struct {
        ResultFill fill;
        std::string_view action;
        bool followUp;
    } expected[] = {
        {ResultFill::kGreen, "Nothing: the name and TIN match.", false},
        {ResultFill::kRed, "Get the payee's TIN from their Form W-9 and check it again.", true},
        {ResultFill::kRed, "Ask the payee for a new Form W-9: the IRS has not issued this TIN.",
         true},
        {ResultFill::kRed,
         "Ask the payee for a Form W-9 with the name exactly as the IRS has it for this TIN (for "
         "a business, the name on its EIN letter).",
         true},
        {ResultFill::kRed,
         "Correct the record (a 9-digit TIN; a name of letters, digits, spaces, & and -) and "
         "check it again.",
         true},
        {ResultFill::kRed,
         "Nothing new: this TIN and name were sent twice; the first answer stands.", true},
        {ResultFill::kYellow, "Report this TIN as an SSN.", false},
        {ResultFill::kYellow, "Report this TIN as an EIN.", false},
        {ResultFill::kYellow, "Ask the payee whether to report this TIN as an SSN or an EIN.",
         true},
    };
    for (char code = '0'; code <= '8'; ++code) {
        SCOPED_TRACE(code);
        const ResultCodeMeaning meaning = DescribeResultCode(std::string(1, code));
        const auto& wanted = expected[code - '0'];
        EXPECT_EQ(meaning.fill, wanted.fill);
        EXPECT_EQ(meaning.text.substr(0, 3), std::string(1, code) + ": ");
        EXPECT_EQ(meaning.action, wanted.action);
        EXPECT_EQ(meaning.needsFollowUp, wanted.followUp);
        const SummaryRow row = MakeSummaryRows(ResultTally{})[static_cast<std::size_t>(code - '0')];
        EXPECT_EQ(row.action, wanted.action);
    }
}

TEST(ResultRows, LinesThatAreNotUtf8AreReadAsWindows1252) {
    // "JOSÉ" as Windows-1252 saves it, and as UTF-8.
    EXPECT_EQ(MakeResultRow("1;123456789;JOS\xC9;0").name, "JOS\xC3\x89");
    EXPECT_EQ(MakeResultRow("1;123456789;JOS\xC3\x89;0").name, "JOS\xC3\x89");
    // A line is decoded whole, so a UTF-8-looking pair in a Windows-1252 line
    // is two characters; the euro sign sits at 0x80 there.
    EXPECT_EQ(MakeResultRow("1;123456789;\xC3\xA9 \x80;0").name, "\xC3\x83\xC2\xA9 \xE2\x82\xAC");
    // An invalid byte in the type's place or the code leaves those cells empty.
    EXPECT_EQ(MakeResultRow("\xC9;123456789;X;0\xA0"), Row("", "123456789", "X"));
}

TEST(ResultRows, CellTextHoldsNoControlCharacters) {
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"A\tB", "A B"},
        {"\t\tA\t", "  A "},
        {std::string_view("A\0B\x01\x1F\r\n\tC", 10), "AB C"},
        {"A\x7F"
         "B",
         "AB"},
        {"A\xC2\x81\xC2\x9F"
         "B",
         "AB"},  // C1 controls
        {"A\xEF\xBF\xBE\xEF\xBF\xBF"
         "B",
         "AB"},  // U+FFFE and U+FFFF
        {"A\xEF\xBF\xBD\xC2\xA0"
         "B",
         "A\xEF\xBF\xBD\xC2\xA0"
         "B"},  // U+FFFD, no-break space
        {" <&> ", " <&> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellText(c.text), c.expected);
    }
    // Windows-1252's undefined 0x81 becomes U+0081, a control character.
    EXPECT_EQ(MakeResultRow("1;123456789;A\x81"
                            "B;0")
                  .name,
              "AB");
}

TEST(ResultRows, CellTextIsCutToWhatACellHolds) {
    const std::string ascii(kMaxCellCharacters + 10, 'a');
    EXPECT_EQ(CellText(ascii), ascii.substr(0, kMaxCellCharacters));

    // Characters, not bytes: 32,767 two-byte characters fit.
    std::string accented;
    for (std::size_t k = 0; k < kMaxCellCharacters + 10; ++k) {
        accented += "\xC3\xA9";
    }
    EXPECT_EQ(CellText(accented), accented.substr(0, 2 * kMaxCellCharacters));

    // A character beyond the Basic Multilingual Plane takes two of the 32,767,
    // and is never split.
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string almostFull(kMaxCellCharacters - 1, 'a');
    EXPECT_EQ(CellText(almostFull + emoji), almostFull);
    EXPECT_EQ(CellText(almostFull.substr(1) + emoji), almostFull.substr(1) + emoji);

    // Removed characters don't count.
    const std::string withControls = std::string(10, '\x01') + ascii.substr(0, kMaxCellCharacters);
    EXPECT_EQ(CellText(withControls), ascii.substr(0, kMaxCellCharacters));
}

}  // namespace
}  // namespace orrindale::results
