// Lists saved from a spreadsheet: comma- and tab-separated values reviewed
// end to end, column headings, and quoted fields that never close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "field_strings.h"
#include "report_text.h"
#include "review/review_run.h"
#include "review_files.h"
#include "review_records.h"
#include "support/temp_dir.h"
#include "user_input/delimited_reader.h"

namespace orrindale::review {
namespace {

using report_text::CrLf;
using report_text::Footer;
using report_text::ReportAfterDate;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

TEST(ListFormats, AnExcelCommaSeparatedListIsReviewedAndWrittenWithSemicolons) {
    TempDir dir;
    const auto input = dir / "payees.csv";
    // As Excel saves "CSV UTF-8": a byte order mark, CR LF line ends, quotes
    // around fields that hold a comma, a quote or a line break (Alt+Enter
    // writes a bare LF), and doubled quotes inside them.
    const Expected<ReviewOutcome> outcome =
        ReviewFile(input,
                   "\xEF\xBB\xBF"
                   "TIN Type,TIN,Payee Name,Account\r\n"
                   "1,12-3456789,\"SMITH, JOHN\",A-100\r\n"
                   "2,987654321,\"O\"\"BRIEN, MARY \"\"MO\"\"\",\r\n"
                   "1,1234567,\"ACME SUPPLY\nEAST DIVISION\",A-102\r\n"
                   "3,222334444,BAKER; ANN,\r\n"
                   "2,555667777,PLAIN NAME,\"ACCT;9\"\r\n"
                   "1,123456789,DUPLICATE,\r\n"
                   "4,333224444,WRONG TYPE,\r\n"
                   "2,444556666\r\n"
                   "3,555443333,EXTRA,B-1,ignored,\"also, ignored\"\r\n");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(outcome->totalRows, 9);
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"),
              CrLf({"1;123456789;SMITH JOHN;A-100", "2;987654321;OBRIEN MARY MO;",
                    "1;001234567;ACME SUPPLY EAST DIVISION;A-102", "3;222334444;BAKER ANN;",
                    "2;555667777;PLAIN NAME;ACCT9", "2;444556666;;", "3;555443333;EXTRA;B-1"}));
    EXPECT_EQ(
        ReportAfterDate(dir / "Potential Errors.txt"),
        CrLf({"File being reviewed: " + input.string(),
              "Read as comma-separated values.",
              "Columns used: type from \"TIN Type\", TIN from \"TIN\", name from \"Payee Name\", "
              "account number from \"Account\".",
              "",
              "STEP 1. VERIFY TIN HAS 9 DIGITS. NO DASHES. ONLY DIGITS. AND NOT 000000000.",
              "",
              "Line 0 - Dashes removed from TIN.",
              "Line 2 - TIN length is 7 (too short).  Needs to be 9 digits in length. A 0 "
              "has been added at the beginning.",
              "",
              "STEP 2. REMOVE DUPLICATE TINS.",
              "",
              "Line 0 - Identical TIN shows up again on line 5. Line 5 is removed.",
              "",
              "STEP 3. VERIFY TIN TYPE IS A 1 OR 2 OR 3.",
              "",
              "Line 5 - Type is 4, which is incorrect.",
              "Line 5 removed.",
              "",
              "STEP 4. REMOVE FOREIGN CHARACTERS FROM NAME. UPDATE NAME.",
              "",
              "Line 0 - Name contains a ,.",
              "Line 1 - Name contains a ,.",
              "Line 1 - Name contains a \".",
              "Line 3 - Name contains a ;.",
              "",
              "STEP 5. REMOVE BLANK SPACES BEFORE AND AFTER SEMICOLON FROM NAME. UPDATE NAME.",
              "",
              "",
              std::string(report_text::kStep6Heading),
              "",
              "Line 0 - TIN 123456789 looks like a placeholder, not a real number.",
              "Line 1 - TIN 987654321 looks like a placeholder, not a real number.",
              "Line 2 - TIN 001234567 is not an EIN the IRS issues: no EIN begins with 00.",
              "Line 5 - Name is empty.",
              ""}) +
            Footer(9, 0, 1));
}

TEST(ListFormats, ATabSeparatedListIsReviewedWithoutHeadings) {
    TempDir dir;
    const auto input = dir / "payees.txt";
    const Expected<ReviewOutcome> outcome = ReviewFile(input,
                                                       "1\t12-3456789\tJOHN SMITH\tA1\n"
                                                       "2\t987654321\t\"MARY \"\"MO\"\" JONES\"\n"
                                                       "\n"
                                                       "3\t111223333\tO'BRIEN, PAT\t\n");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"),
              CrLf({"1;123456789;JOHN SMITH;A1", "2;987654321;MARY MO JONES;",
                    "3;111223333;OBRIEN PAT;"}));
    const std::string report = ReportAfterDate(dir / "Potential Errors.txt");
    EXPECT_EQ(
        report.substr(0, report.find("STEP 1")),
        CrLf({"File being reviewed: " + input.string(), "Read as tab-separated values.", ""}));
    EXPECT_NE(report.find(CrLf({"Line 1 - Name contains a \".", "Line 2 - Name contains a ,.",
                                "Line 2 - Name contains a '."})),
              std::string::npos)
        << report;
}

TEST(ListFormats, TheFirstRecordIsSkippedAsHeadingsWhenItNamesColumnsOrItsTinHasALetterOnly) {
    struct Case {
        const char* list;
        ListSeparator separator;
        bool headingSkipped;
        std::vector<std::string> types;  // of the records read
    };
    const Case cases[] = {
        {"Type,TIN,Name\n1,123456789,A\n", ListSeparator::kComma, true, {"1"}},
        {"Type,Taxpayer ID,Name\n1,123456789,A\n", ListSeparator::kComma, true, {"1"}},
        {"\xEF\xBB\xBF\r\n\r\nType\tTIN\tName\r\n2\t123456789\tA\r\n",
         ListSeparator::kTab,
         true,
         {"2"}},
        // Two cells that name columns make headings, whatever the TIN field holds.
        {"Type,TIN 1,Name\n1,123456789,A\n", ListSeparator::kComma, true, {"1"}},
        {"Type,,Name\n1,123456789,A\n", ListSeparator::kComma, true, {"1"}},
        {"Kind,TIN 1,Whom\n1,123456789,A\n", ListSeparator::kComma, false, {"Kind", "1"}},
        {"1,12345678A,A\n2,123456789,B\n", ListSeparator::kComma, false, {"1", "2"}},
        {"Kind,,Whom\n1,123456789,A\n", ListSeparator::kComma, false, {"Kind", "1"}},
        {"Kind,--,Whom\n", ListSeparator::kComma, false, {"Kind"}},
        // A TIN field of letters, but a TIN type in the type field: a record.
        {"2,UNKNOWN,Whom\n", ListSeparator::kComma, false, {"2"}},
        // Only the first record: a heading further down is a record.
        {"1,123456789,A\nType,TIN,Name\n", ListSeparator::kComma, false, {"1", "Type"}},
        // A semicolon list keeps its headings as a record, for the steps to remove.
        {"Type;TIN;Name\n1;123456789;A\n", ListSeparator::kSemicolon, false, {"T", "1"}},
        // A semicolon anywhere in the first line keeps a list semicolon-separated.
        {"1,123456789,SMITH; JOHN\n", ListSeparator::kSemicolon, false, {"1"}},
        // A record's type makes a record, whatever its TIN holds.
        {"1,APPLIED FOR,NEW VENDOR LLC\n2,123456789,A\n", ListSeparator::kComma, false, {"1", "2"}},
        {"3\tUNKNOWN\tX\n", ListSeparator::kTab, false, {"3"}},
        {"4,APPLIED FOR,X\n1,123456789,A\n", ListSeparator::kComma, true, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TempDir dir;
        WriteBytes(dir / "list.txt", c.list);
        Expected<TinList> read = ReadTinList(dir / "list.txt");
        ASSERT_TRUE(read.has_value()) << read.error().message;
        const InputList input(std::move(*read));
        EXPECT_EQ(input.layout.separator, c.separator);
        EXPECT_EQ(input.layout.headingSkipped, c.headingSkipped);
        EXPECT_EQ(ToStrings(input.table.types), c.types);
        EXPECT_EQ(input.layout.totalRows, static_cast<std::int64_t>(c.types.size()));
    }
}

TEST(ListFormats, AQuotedFieldThatNeverClosesOrRunsIntoARecordIsRefusedNamingItsLines) {
    const struct {
        const char* name;
        std::string list;
        std::string reason;
    } cases[] = {
        // The quote opens on the third line of the file; the rest of the file
        // would otherwise vanish into one name.
        {"never closes", "\r\n1,123456789,A\r\n2,987654321,\"JONES, MARY\r\nACCOUNTS PAYABLE,C\r\n",
         "the quoted field that opens on line 3 never closes. A field in quotes must end in a "
         "quote, and a quote inside it is written twice (\"\")."},
        // The quote before ACME closes after GAMMA: read as one field, it would
        // put BETA's and GAMMA's TINs into ACME's name.
        {"runs on into a record", "1,111111111,\"ACME\n2,222222222,BETA\n3,333333333,GAMMA\"\n",
         "the quoted field that opens on line 1 runs on into line 2, which looks like a record "
         "of its own. Check the quotes on line 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto input = dir / "payees.csv";
        WriteEarlierOutputs(dir);
        const Expected<ReviewOutcome> outcome = ReviewFile(input, c.list);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().code, ErrorCode::kCannotRead);
        EXPECT_EQ(outcome.error().message,
                  "Could not read \"" + input.string() + "\": " + c.reason);
        ExpectEarlierOutputsUntouched(dir);
        EXPECT_EQ(dir.FileNames(),
                  (std::vector<std::string>{"Potential Errors.txt", "Ready for TIN Match.txt",
                                            "payees.csv"}));
    }
}

TEST(ListFormats, QuotedSeparatorsAndBlankLinesLeaveTheListItsOwnSeparator) {
    const struct {
        const char* name;
        std::string list;
        std::string ready;
    } cases[] = {
        {"semicolon inside quotes, comma list",
         "1,\"123456789\",\"SMITH; JOHN\"\n2,\"987654321\",\"DOE; JANE\"\n",
         "1;123456789;SMITH JOHN;\r\n2;987654321;DOE JANE;\r\n"},
        {"semicolon inside quotes, tab list", "1\t\"123456789\"\t\"SMITH; JOHN\"\n",
         "1;123456789;SMITH JOHN;\r\n"},
        {"tabs beside an unquoted comma", "1\t12-3456789\tACME SUPPLY, INC.\n2\t987654321\tB\n",
         "1;123456789;ACME SUPPLY INC;\r\n2;987654321;B;\r\n"},
        {"first line of spaces", "     \n\t \n1,123456789,A\n2,987654321,B\n",
         "1;123456789;A;\r\n2;987654321;B;\r\n"},
        {"first line of spaces, semicolon list", "   \n1;123456789;A;\n", "1;123456789;A;\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Expected<ReviewOutcome> outcome = ReviewFile(dir / "list.txt", c.list);
        ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), c.ready);
    }
}

TEST(ListFormats, ControlCharactersInAccountNumbersNeverReachTheUpload) {
    for (const std::string list : {"1;123456789;A;\x1B"
                                   "AC\x01"
                                   "7\x7F\n",
                                   "1,123456789,A,\x1B"
                                   "AC\x01"
                                   "7\x7F\n",
                                   "1\t123456789\tA\t\x1B"
                                   "AC\x01"
                                   "7\x7F\n"}) {
        SCOPED_TRACE(list);
        TempDir dir;
        ASSERT_TRUE(ReviewFile(dir / "list.txt", list).has_value());
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "1;123456789;A;AC7\r\n");
    }
}

TEST(ListFormats, TheHeaderNamesEachRecordLineWrittenWithAnotherSeparator) {
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> header;  // after "File being reviewed"
    } cases[] = {
        {"semicolon list",
         "1;123456789;A;\n2,987654321,B\n3\t111223333\tC\n1;222334444;\"X,Y\";\n"
         "2,\"333445555\",\"P; Q\"\n",
         {"Line 1 uses commas, not semicolons, and could not be read as fields.",
          "Line 2 uses tabs, not semicolons, and could not be read as fields.",
          "Line 4 uses commas, not semicolons, and could not be read as fields."}},
        {"comma list after headings",
         "Type,TIN,Name\n1,123456789,A\n2;987654321;B\n3\t111223333\tC\n\"A; B\"\n",
         {"Read as comma-separated values.",
          "Columns used: type from \"Type\", TIN from \"TIN\", name from \"Name\".",
          "Line 1 uses semicolons, not commas, and could not be read as fields.",
          "Line 2 uses tabs, not commas, and could not be read as fields."}},
        {"tab list",
         "1\t123456789\tA\n2,987654321;B\n3,111223333,C\nJOHN SMITH\n",
         {"Read as tab-separated values.",
          "Line 1 uses semicolons, not tabs, and could not be read as fields.",
          "Line 2 uses commas, not tabs, and could not be read as fields."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Expected<ReviewOutcome> outcome = ReviewFile(dir / "list.txt", c.list);
        ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
        const std::string report = ReportAfterDate(dir / "Potential Errors.txt");
        std::vector<std::string> header = {"File being reviewed: " + (dir / "list.txt").string()};
        header.insert(header.end(), c.header.begin(), c.header.end());
        header.push_back("");
        EXPECT_EQ(report.substr(0, report.find("STEP 1")), CrLf(header));
    }
}

TEST(ListFormats, AQuotedFieldLongerThanAReviewCanHoldStopsTheReading) {
    TempDir dir;
    std::string list = "1,123456789,\"";
    for (int i = 0; i < 20; ++i) {
        list += "a line of a name that goes on\n";
    }
    list += "\"\n";
    WriteBytes(dir / "list.csv", list);
    const Expected<TinList> read = ReadTinList(dir / "list.csv", 200);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().code, ErrorCode::kTooLarge);
    EXPECT_TRUE(ReadTinList(dir / "list.csv", 1000).has_value());
}

}  // namespace
}  // namespace orrindale::review
