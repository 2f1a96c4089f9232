// The results conversion end to end: a results file in, "Tin Match Results.xlsx"
// out, read back through a real spreadsheet reader.
#include "results/convert_results.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <future>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/counts.h"
#include "base/file_error.h"
#include "conversion.h"
#include "platform/platform.h"
#include "results_rows.h"
#include "support/fault_walk.h"
#include "support/file_size_limit.h"
#include "support/held_file.h"
#include "support/plain_conversion.h"
#include "support/temp_dir.h"
#include "workbook_reader.h"

namespace orrindale::results {
namespace {

using test_support::ReadBytes;
using test_support::ReadWorkbook;
using test_support::SeenCell;
using test_support::SeenChart;
using test_support::SeenPrint;
using test_support::SeenSheet;
using test_support::SeenWorkbook;
using test_support::TempDir;
using test_support::WriteBytes;
using Texts = std::array<std::string, 4>;

// What a user reads in column D, word for word.
const std::array<std::string, 9> kCodeTexts = {
    "0: TIN and Name combination matches IRS records.",
    "1: TIN was missing or TIN not 9-digit numeric.",
    "2: TIN entered is not currently issued.",
    "3: TIN and Name combination does not match IRS records.",
    "4: Invalid TIN Matching request (i.e., contains alphas, special characters)",
    "5: Duplicate TIN Matching request.",
    "6: TIN and Name combination matches IRS SSN records.",
    "7: TIN and Name combination matches IRS EIN records.",
    "8: TIN and Name combination matches IRS SSN and EIN records.",
};

// What a user reads in WHAT TO DO beside each code, word for word.
const std::array<std::string, 9> kActions = {
    "Nothing: the name and TIN match.",
    "Get the payee's TIN from their Form W-9 and check it again.",
    "Ask the payee for a new Form W-9: the IRS has not issued this TIN.",
    "Ask the payee for a Form W-9 with the name exactly as the IRS has it for this TIN (for a "
    "business, the name on its EIN letter).",
    "Correct the record (a 9-digit TIN; a name of letters, digits, spaces, & and -) and check it "
    "again.",
    "Nothing new: this TIN and name were sent twice; the first answer stands.",
    "Report this TIN as an SSN.",
    "Report this TIN as an EIN.",
    "Ask the payee whether to report this TIN as an SSN or an EIN.",
};

const std::string kWorkbookName(kWorkbookFileName);

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Conversion {
    Expected<ConversionOutcome> outcome;
    SeenWorkbook book;  // empty when the conversion failed
};

Conversion ConvertAndRead(const TempDir& dir, std::string_view results) {
    WriteBytes(dir / "results.txt", results);
    Conversion done{ConvertResults(dir / "results.txt"), {}};
    if (done.outcome) {
        done.book = ReadWorkbook(done.outcome->workbookFile);
    }
    return done;
}

TEST(ConvertResults, WorkbookShowsEachRecordWithItsOutcome) {
    TempDir dir;
    const Conversion done = ConvertAndRead(dir,
                                           "1;012345678;ALPHA SUPPLY;0\n"
                                           "2;123456789;BETA SERVICES;1\n"
                                           "3;223456789;GAMMA;2\n"
                                           "1;323456789;DELTA;3\n"
                                           "1;423456789;EPSILON;4\n"
                                           "1;523456789;ZETA;5\n"
                                           "2;623456789;ETA;6\n"
                                           "1;723456789;THETA;7\n"
                                           "3;823456789;IOTA;8\n"
                                           "1;923456789;KAPPA;A100;0\n"
                                           "4;023456789;LAMBDA;9\n");
    ASSERT_TRUE(done.outcome) << done.outcome.error().message;
    EXPECT_EQ(done.outcome->rows, 11U);
    EXPECT_EQ(done.outcome->workbookFile, dir / kWorkbookName);
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));

    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenWorkbook& book = done.book;
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.sheetNames,
              (std::vector<std::string>{"TIN Matching Results", "Summary", "Follow-up"}));
    EXPECT_EQ(book.activeSheet, "TIN Matching Results");
    // Column A shows "UNKNOWN" whole and D the longest meaning (code 4's); E
    // is there for the one account number.
    EXPECT_EQ(book.columnWidths, (std::map<std::string, double>{
                                     {"A", 9}, {"B", 12}, {"C", 40}, {"D", 75}, {"E", 20}}));
    EXPECT_EQ(kCodeTexts[4].size(), 75U);
    EXPECT_EQ(book.lastRow, 12);
    EXPECT_EQ(book.Texts(1), (Texts{"TYPE", "TIN", "NAME", "BULK TIN RESULT"}));
    EXPECT_EQ(book.At(1, 5).text, "ACCOUNT NUMBER");
    for (int column = 1; column <= 5; ++column) {
        EXPECT_TRUE(book.At(1, column).bold) << "header column " << column;
    }
    EXPECT_EQ(book.At(11, 5).text, "A100");
    for (int row = 2; row <= 12; ++row) {
        if (row != 11) {
            EXPECT_EQ(book.At(row, 5).text, "") << "row " << row;
        }
    }
    // The header stays in view and filters every row; the sheet prints
    // across one landscape page with the header on each.
    EXPECT_EQ(book.freezePanes, "A2");
    EXPECT_EQ(book.autoFilter, "A1:E12");
    EXPECT_EQ(book.print, (SeenPrint{.orientation = "landscape",
                                     .fitToPage = true,
                                     .pagesWide = 1,
                                     .pagesTall = 0,
                                     .titleRows = "$1:$1"}));

    const std::vector<Texts> rows = {
        {"EIN", "012345678", "ALPHA SUPPLY", kCodeTexts[0]},
        {"SSN", "123456789", "BETA SERVICES", kCodeTexts[1]},
        {"UNKNOWN", "223456789", "GAMMA", kCodeTexts[2]},
        {"EIN", "323456789", "DELTA", kCodeTexts[3]},
        {"EIN", "423456789", "EPSILON", kCodeTexts[4]},
        {"EIN", "523456789", "ZETA", kCodeTexts[5]},
        {"SSN", "623456789", "ETA", kCodeTexts[6]},
        {"EIN", "723456789", "THETA", kCodeTexts[7]},
        {"UNKNOWN", "823456789", "IOTA", kCodeTexts[8]},
        {"EIN", "923456789", "KAPPA", kCodeTexts[0]},
        {"", "023456789", "LAMBDA", ""},
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 2));
        EXPECT_EQ(book.Texts(static_cast<int>(k) + 2), rows[k]);
    }

    // Every cell is text, so the TIN keeps its leading zero; nothing below the
    // header is bold, and only column D has a fill.
    for (const auto& [at, cell] : book.cells) {
        SCOPED_TRACE("row " + std::to_string(at.first) + ", column " + std::to_string(at.second));
        EXPECT_EQ(cell.type, "s");
        if (at.first > 1) {
            EXPECT_FALSE(cell.bold);
        }
        if (at.second != 4 || at.first == 1) {
            EXPECT_EQ(cell.fill, "");
        }
    }
    const SeenCell green = book.At(2, 4);
    const SeenCell red = book.At(3, 4);
    const SeenCell yellow = book.At(8, 4);
    EXPECT_EQ(green.fill, "solid");
    EXPECT_EQ(green.fillColor, "FF00FF00");
    EXPECT_EQ(red.fill, "solid");
    EXPECT_EQ(red.fillColor, "FFFF0000");
    EXPECT_EQ(red.fontColor, "FFFFFFFF");
    EXPECT_EQ(yellow.fill, "solid");
    EXPECT_EQ(yellow.fillColor, "FFFFFF00");
    EXPECT_EQ(green.fontColor, book.At(2, 3).fontColor);  // the default colour
    EXPECT_EQ(yellow.fontColor, book.At(2, 3).fontColor);
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};  // of rows 2 to 11
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 2));
        const SeenCell& expected = codes[k] == 0 ? green : codes[k] <= 5 ? red : yellow;
        EXPECT_EQ(book.At(k + 2, 4).fillColor, expected.fillColor);
        EXPECT_EQ(book.At(k + 2, 4).fontColor, expected.fontColor);
    }
}

TEST(ConvertResults, AccountNumberColumnComesWithTheFirstAccountNumber) {
    const struct {
        const char* name;
        std::string results;
        std::vector<std::string> columnE;  // rows 1, 2, ...; empty: no column E at all
    } cases[] = {
        {"no line carries one", "1;1;A;0\n2;2;B;3\n", {}},
        {"only the last line carries one",
         "1;1;A;0\n2;2;B;ACCT 9;3\n",
         {"ACCOUNT NUMBER", "", "ACCT 9"}},
        {"an account number holding a separator", "1;1;A;AB;12;0\n", {"ACCOUNT NUMBER", "AB;12"}},
        {"empty account fields carry none", "1;1;A;;0\n2;2;B;;3\n", {}},
        {"a control character alone carries none", "1;1;A;\x01;0\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Conversion done = ConvertAndRead(dir, c.results);
        ASSERT_TRUE(done.outcome) << done.outcome.error().message;
        if (!test_support::CanReadWorkbooks()) {
            continue;  // the test is marked skipped below
        }
        const SeenWorkbook& book = done.book;
        ASSERT_EQ(book.error, "");
        const std::string lastRow = std::to_string(book.lastRow);
        if (c.columnE.empty()) {
            EXPECT_EQ(book.autoFilter, "A1:D" + lastRow);
            EXPECT_EQ(book.columnWidths.count("E"), 0U);
            for (const auto& [at, cell] : book.cells) {
                EXPECT_LE(at.second, 4) << "row " << at.first << ": " << cell.text;
            }
            continue;
        }
        EXPECT_EQ(book.autoFilter, "A1:E" + lastRow);
        EXPECT_EQ(book.columnWidths.at("E"), 20);
        EXPECT_TRUE(book.At(1, 5).bold);
        for (std::size_t k = 0; k < c.columnE.size(); ++k) {
            SCOPED_TRACE("row " + std::to_string(k + 1));
            const SeenCell cell = book.At(static_cast<int>(k) + 1, 5);
            EXPECT_EQ(cell.text, c.columnE[k]);
            if (!cell.text.empty()) {
                EXPECT_EQ(cell.type, "s");
            }
        }
        // The code still comes from behind the last separator.
        EXPECT_EQ(book.At(2, 4).text, kCodeTexts[0]);
    }
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
}

// Checks the Summary of a conversion without a list: the lines at its top,
// then every cell of its table (the nine codes, the lines without a code and
// the total, with `records` the counts of rows 6 to 16), and its chart.
void ExpectSummary(const SeenSheet& summary, const std::array<int, 11>& records) {
    EXPECT_EQ(summary.name, "Summary");
    EXPECT_EQ(summary.columnWidths,
              (std::map<std::string, double>{{"A", 75}, {"B", 12}, {"C", 9}, {"D", 60}}));
    EXPECT_EQ(summary.At(1, 1).text, "File: results.txt");
    EXPECT_TRUE(summary.At(1, 1).bold);
    EXPECT_TRUE(summary.At(2, 1).text.starts_with("Converted: ")) << summary.At(2, 1).text;
    EXPECT_EQ(summary.At(3, 1).text, "Records: " + WithThousands(records[10]));
    EXPECT_EQ(summary.lastRow, 16);
    EXPECT_EQ(summary.cells.size(), 3U + 4 + 11 * 3 + 9);
    const int header = 5;
    const std::array<std::string, 4> headers = {"BULK TIN RESULT", "RECORDS", "SHARE",
                                                "WHAT TO DO"};
    for (int column = 1; column <= 4; ++column) {
        const SeenCell cell = summary.At(header, column);
        EXPECT_EQ(cell.text, headers[static_cast<std::size_t>(column - 1)]);
        EXPECT_TRUE(cell.bold);
        EXPECT_EQ(cell.type, "s");
    }
    const int total = records[10];
    const SeenCell plain = summary.At(header + 11, 1);
    for (int k = 0; k < 11; ++k) {
        const int row = header + 1 + k;
        SCOPED_TRACE("row " + std::to_string(row));
        const SeenCell label = summary.At(row, 1);
        const SeenCell count = summary.At(row, 2);
        const SeenCell share = summary.At(row, 3);
        const SeenCell action = summary.At(row, 4);
        EXPECT_EQ(label.text, k < 9    ? kCodeTexts[static_cast<std::size_t>(k)]
                              : k == 9 ? "No valid result code"
                                       : "Total");
        EXPECT_EQ(label.type, "s");
        EXPECT_EQ(action.text, k < 9 ? kActions[static_cast<std::size_t>(k)] : "");
        // The fills of the results sheet's column D.
        const std::string fill = k == 0   ? "FF00FF00"
                                 : k <= 5 ? "FFFF0000"
                                 : k <= 8 ? "FFFFFF00"
                                          : "";
        EXPECT_EQ(label.fillColor, fill);
        EXPECT_EQ(label.fontColor, fill == "FFFF0000" ? "FFFFFFFF" : plain.fontColor);
        EXPECT_EQ(count.type, "n");
        EXPECT_EQ(count.numberFormat, "#,##0");
        EXPECT_EQ(std::stod(count.text), records[static_cast<std::size_t>(k)]);
        EXPECT_EQ(share.type, "n");
        EXPECT_EQ(share.numberFormat, "0.0%");
        // No lines, no shares: 0, never a division by zero.
        const double expected =
            total == 0 ? 0 : records[static_cast<std::size_t>(k)] / double(total);
        EXPECT_DOUBLE_EQ(std::stod(share.text), expected);
        for (const SeenCell& cell : {label, count, share, action}) {
            EXPECT_FALSE(cell.bold);
        }
        EXPECT_EQ(count.fill, "");
        EXPECT_EQ(share.fill, "");
    }
    const std::vector<std::string> colors = {"00FF00", "FF0000", "FF0000", "FF0000", "FF0000",
                                             "FF0000", "FFFF00", "FFFF00", "FFFF00"};
    // Below the table, so that both print on one page.
    EXPECT_EQ(summary.charts, (std::vector<SeenChart>{{
                                  .kind = "bar:col",
                                  .corner = "A18",
                                  .title = "Records by result code",
                                  .labels = "Summary!$A$6:$A$14",
                                  .values = "Summary!$B$6:$B$14",
                                  .colors = colors,
                              }}));
}

TEST(ConvertResults, SummaryCountsTheRecordsByCode) {
    TempDir dir;
    const Conversion done = ConvertAndRead(dir,
                                           "1;111111111;A;0\n"
                                           "1;222222222;B;3\n"
                                           "2;333333333;C;A-7;0\n"
                                           "3;444444444;D;9\n"
                                           "\n"
                                           "1;555555555;E;8\n"
                                           "1;666666666;F;0\n");
    ASSERT_TRUE(done.outcome) << done.outcome.error().message;
    EXPECT_EQ(done.outcome->rowsWithResultCode, 5U);
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    ASSERT_EQ(done.book.error, "");
    ExpectSummary(done.book.Sheet("Summary"), {3, 0, 0, 1, 0, 0, 0, 0, 1, 2, 7});
}

// Only the records that need something done, grouped by code, each with its
// action; the columns of the results sheet, ACCOUNT NUMBER among them when a
// line carries one.
TEST(ConvertResults, FollowUpListsTheRecordsThatNeedSomethingDoneByCode) {
    TempDir dir;
    const Conversion done = ConvertAndRead(dir,
                                           "1;111111111;A;0\n"
                                           "2;222222222;B;3\n"
                                           "1;333333333;C;ACC 3;1\n"
                                           "3;444444444;D;8\n"
                                           "1;555555555;E;3\n"
                                           "1;666666666;F;6\n"
                                           "1;777777777;G;X\n"
                                           "1;888888888;H;5\n");
    ASSERT_TRUE(done.outcome) << done.outcome.error().message;
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    ASSERT_EQ(done.book.error, "");
    const SeenSheet followUp = done.book.Sheet("Follow-up");
    EXPECT_EQ(followUp.Texts(1), (Texts{"TYPE", "TIN", "NAME", "BULK TIN RESULT"}));
    EXPECT_EQ(followUp.At(1, 5).text, "ACCOUNT NUMBER");
    EXPECT_EQ(followUp.At(1, 6).text, "WHAT TO DO");
    const struct {
        Texts texts;
        std::string account;
        int code;
    } rows[] = {
        {{"EIN", "333333333", "C", kCodeTexts[1]}, "ACC 3", 1},
        {{"SSN", "222222222", "B", kCodeTexts[3]}, "", 3},
        {{"EIN", "555555555", "E", kCodeTexts[3]}, "", 3},
        {{"EIN", "888888888", "H", kCodeTexts[5]}, "", 5},
        {{"UNKNOWN", "444444444", "D", kCodeTexts[8]}, "", 8},
    };
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const int row = static_cast<int>(k) + 2;
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(followUp.Texts(row), rows[k].texts);
        EXPECT_EQ(followUp.At(row, 5).text, rows[k].account);
        EXPECT_EQ(followUp.At(row, 6).text, kActions[static_cast<std::size_t>(rows[k].code)]);
        EXPECT_EQ(followUp.At(row, 4).fillColor, rows[k].code == 8 ? "FFFFFF00" : "FFFF0000");
    }
    EXPECT_EQ(followUp.lastRow, 6);
    EXPECT_EQ(followUp.freezePanes, "A2");
    EXPECT_EQ(followUp.autoFilter, "A1:F6");
    EXPECT_EQ(followUp.columnWidths.at("F"), 60);
}

// The status line that the window and the command line both show.
TEST(ConversionStatus, CountsRecordsAndMatchesWithTheirShare) {
    EXPECT_EQ(ConversionStatus(1234, 1100),
              "Tin Match Results.xlsx: 1,234 records, 1,100 matched (89.1%).");
    EXPECT_EQ(ConversionStatus(3, 2), "Tin Match Results.xlsx: 3 records, 2 matched (66.7%).");
    EXPECT_EQ(ConversionStatus(0, 0), "Tin Match Results.xlsx: 0 records, 0 matched (0.0%).");
}

TEST(ConvertResults, TheWarningForAFileWithoutResultCodesNamesIt) {
    EXPECT_EQ(NoResultCodeMessage("lists/Ready for TIN Match.txt"),
              "No line of \"lists/Ready for TIN Match.txt\" carries a result code from 0 to 8. Is "
              "it the results file that the service sent back?");
}

// A TIN list converted by mistake, or an empty file, must not take the place
// of a good workbook: nothing is written, and the error says so.
TEST(ConvertResults, AFileWithoutAnyResultCodeWritesNothingAndKeepsTheEarlierWorkbook) {
    const struct {
        const char* name;
        std::string results;
    } cases[] = {
        {"an empty file", ""},
        {"no valid code", "1;111111111;A\n2;222222222;B;X\n"},
        {"a TIN list", "1;111111111;A;\n2;222222222;B;ACCT 9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / kWorkbookName, "earlier workbook");
        WriteBytes(dir / "results.txt", c.results);
        const Expected<ConversionOutcome> outcome = ConvertResults(dir / "results.txt");
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().code, ErrorCode::kNothingToWrite);
        EXPECT_EQ(outcome.error().message,
                  NoResultCodeMessage(dir / "results.txt") + " Nothing was written.");
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        EXPECT_EQ(dir.FileNames(),
                  (std::vector<std::string>{"Tin Match Results.xlsx", "results.txt"}));
    }
}

TEST(ConvertResults, EachLineMakesOneRow) {
    const std::string longName(100000, 'N');
    const struct {
        const char* name;
        std::string results;
        std::vector<Texts> rows;
    } cases[] = {
        {"a last line break makes no row",
         "1;1;A;0\n2;2;B;9\n",
         {{"EIN", "1", "A", kCodeTexts[0]}, {"SSN", "2", "B", ""}}},
        {"an empty line makes an empty row",
         "1;1;A;9\n\n2;2;B;0",
         {{"EIN", "1", "A", ""}, {"", "", "", ""}, {"SSN", "2", "B", kCodeTexts[0]}}},
        {"CR LF line ends",
         "1;1;A;0\r\n2;2;B;9\r\n",
         {{"EIN", "1", "A", kCodeTexts[0]}, {"SSN", "2", "B", ""}}},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "1;1;A;0\n",
         {{"EIN", "1", "A", kCodeTexts[0]}}},
        {"a line longer than a cell",
         "1;1;" + longName + ";0\n2;2;B;9\n",
         {{"EIN", "1", longName.substr(0, kMaxCellCharacters), kCodeTexts[0]},
          {"SSN", "2", "B", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Conversion done = ConvertAndRead(dir, c.results);
        ASSERT_TRUE(done.outcome) << done.outcome.error().message;
        EXPECT_EQ(done.outcome->rows, c.rows.size());
        if (!test_support::CanReadWorkbooks()) {
            continue;  // the test is marked skipped below
        }
        ASSERT_EQ(done.book.error, "");
        EXPECT_EQ(done.book.lastRow, static_cast<int>(c.rows.size()) + 1);
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(done.book.Texts(static_cast<int>(k) + 2), c.rows[k]) << "row " << k + 2;
        }
    }
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
}

TEST(ConvertResults, CellsShowTheTextAsTheFileHoldsIt) {
    TempDir dir;
    const Conversion done = ConvertAndRead(dir,
                                           "1;123456789;JOS\xC9 GARC\xCD"
                                           "A;0\n"                        // Windows-1252
                                           "1;123456789;JOS\xC3\x89;0\n"  // UTF-8
                                           "1;123456789;A\x01"
                                           "B\tC\x7F;0\n"
                                           "1;123456789;_x0041_ & <B>;0\n"
                                           "1; 0012 ;  LEADING AND TRAILING  ;0\n"
                                           "1;123456789;\xF0\x9F\x98\x80\xEF\xBF\xBE;0\n");
    ASSERT_TRUE(done.outcome) << done.outcome.error().message;
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    ASSERT_EQ(done.book.error, "");  // the reader took every cell
    EXPECT_EQ(done.book.Texts(2)[2],
              "JOS\xC3\x89 GARC\xC3\x8D"
              "A");
    EXPECT_EQ(done.book.Texts(3)[2], "JOS\xC3\x89");
    EXPECT_EQ(done.book.Texts(4)[2], "AB C");
    EXPECT_EQ(done.book.Texts(5)[2], "_x0041_ & <B>");
    EXPECT_EQ(done.book.Texts(6)[1], " 0012 ");
    EXPECT_EQ(done.book.Texts(6)[2], "  LEADING AND TRAILING  ");
    EXPECT_EQ(done.book.Texts(7)[2], "\xF0\x9F\x98\x80");
}

TEST(ConvertResults, ConvertingAgainReplacesTheWorkbook) {
    TempDir dir;
    ASSERT_TRUE(ConvertAndRead(dir, "1;111111111;FIRST;0\n2;222222222;SECOND;1\n").outcome);
    const Conversion again = ConvertAndRead(dir, "3;333333333;THIRD;8\n");
    ASSERT_TRUE(again.outcome) << again.outcome.error().message;
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    EXPECT_EQ(again.book.lastRow, 2);
    EXPECT_EQ(again.book.Texts(2), (Texts{"UNKNOWN", "333333333", "THIRD", kCodeTexts[8]}));
}

// Converting the workbook itself would replace it with a workbook of its
// own bytes read as lines; a results file from a device has no folder.
TEST(ConvertResults, TheWorkbookItselfAndADeviceAreRefusedBeforeAnyRead) {
    TempDir dir;
    WriteBytes(dir / kWorkbookName, "1;111111111;FIRST;0\n");
    std::filesystem::create_hard_link(dir / kWorkbookName, dir / "results.txt");
    struct Case {
        std::filesystem::path file;
        std::string reason;
    };
    const std::string ownName =
        "Orrindale writes its own outputs under that name. Copy the results file to another "
        "name and convert the copy.";
    std::vector<Case> cases = {{dir / kWorkbookName, ownName}, {dir / "results.txt", ownName}};
#ifdef _WIN32
    cases.push_back({dir / "TIN MATCH RESULTS.XLSX", ownName});
#else
    cases.push_back({"/dev/stdin",
                     "a results file read from a device or a pipe has no folder for the outputs. "
                     "Save it as a file first."});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(PathText(c.file));
        Expected<ConversionOutcome> outcome = ConversionOutcome{};
        EXPECT_TRUE(
            test_support::RecordOperations([&] { outcome = ConvertResults(c.file); }).empty());
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().message, "Could not convert " + Quoted(c.file) + ": " + c.reason);
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "1;111111111;FIRST;0\n");
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
    }
}

TEST(ConvertResults, FileLongerThanASheetIsRefusedAndNothingIsWritten) {
    TempDir dir;
    WriteBytes(dir / kWorkbookName, "earlier workbook");
    const std::string lastRecord = "1;123456789;LAST;0\n";

    // The lines past the sheet's last row are counted to the end of the file.
    WriteBytes(dir / "results.txt", std::string(kMaxDataRows + 2, '\n') + lastRecord);
    const Expected<ConversionOutcome> refused = ConvertResults(dir / "results.txt");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::kTooLarge);
    EXPECT_TRUE(Contains(refused.error().message,
                         "results.txt\" has 1,048,578 lines, more than "
                         "the 1,048,575 rows"))
        << refused.error().message;
    EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));

    // One line fewer than the first refused fills the sheet to its last row.
    const Conversion full = ConvertAndRead(dir, std::string(kMaxDataRows - 1, '\n') + lastRecord);
    ASSERT_TRUE(full.outcome) << full.outcome.error().message;
    EXPECT_EQ(full.outcome->rows, kMaxDataRows);
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    EXPECT_EQ(full.book.lastRow, 1048576);
    EXPECT_EQ(full.book.Texts(1048576), (Texts{"EIN", "123456789", "LAST", kCodeTexts[0]}));
}

#ifndef _WIN32
TEST(ConvertResults, ResultsFromANamedPipeAreReadOnce) {
    TempDir dir;
    const std::filesystem::path pipe = dir / "results.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string results;
    constexpr std::size_t kLines = 5000;  // more than a pipe holds at once
    for (std::size_t k = 0; k < kLines; ++k) {
        // The one account number, late in the file, decides the header row.
        const std::string account = k == 4000 ? "ACCT 4000;" : "";
        results += "2;" + std::to_string(100000000 + k) + ";PAYEE " + std::to_string(k) + ";" +
                   account + "6\n";
    }
    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        out << results;
    });
    std::future<Expected<ConversionOutcome>> converting =
        std::async(std::launch::async, [&] { return ConvertResults(pipe); });
    // A conversion that opens the pipe again waits for a writer that never
    // comes. A writer that opens and closes it here lets that conversion read
    // an empty pipe instead, so the test fails rather than hangs.
    while (converting.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        const int unblocker = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblocker >= 0) {
            close(unblocker);
        }
    }
    writer.join();
    const Expected<ConversionOutcome> outcome = converting.get();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->rows, kLines);
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenWorkbook book = ReadWorkbook(outcome->workbookFile);
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.lastRow, static_cast<int>(kLines) + 1);
    EXPECT_EQ(book.Texts(static_cast<int>(kLines) + 1),
              (Texts{"SSN", "100004999", "PAYEE 4999", kCodeTexts[6]}));
    EXPECT_EQ(book.At(1, 5).text, "ACCOUNT NUMBER");
    EXPECT_EQ(book.At(4002, 5).text, "ACCT 4000");
    EXPECT_EQ(std::stod(book.Sheet("Summary").At(12, 2).text), kLines);
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.pipe"}));
}
#endif

// Results lines of `count` records, codes 0 to 8 in turn.
std::string NumberedResults(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += "1;" + std::to_string(100000000 + k) + ";NAME NUMBER " + std::to_string(k) + ";" +
                std::to_string(k % 9) + "\r\n";
    }
    return text;
}

// The packing, which the library does in one call, is measured by the file
// it writes against a guess from the cells, and the check of the packed file
// by the bytes of its parts; each in a phase of its own.
TEST(ConvertResults, ThePackingAndTheCheckAreMeasuredInPhasesOfTheirOwn) {
    TempDir dir;
    WriteBytes(dir / "results.txt", NumberedResults(100000));
    std::vector<JobProgress> packing;
    std::vector<JobProgress> checking;
    JobControl control;
    control.report = [&](const JobProgress& progress) {
        if (progress.phase == JobPhase::kPackingWorkbook) {
            packing.push_back(progress);
        } else if (progress.phase == JobPhase::kCheckingWorkbook) {
            checking.push_back(progress);
        }
    };
    const Expected<ConversionOutcome> outcome = ConvertResults(dir / "results.txt", control);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    ASSERT_GE(packing.size(), 2U);
    const std::uint64_t expected = packing.back().total;
    const std::uint64_t packed = ReadBytes(dir / kWorkbookName).size();
    // The guess lies within a factor of two of the file it guessed.
    EXPECT_GT(expected, packed / 2);
    EXPECT_LT(expected, packed * 2);
    ASSERT_GE(checking.size(), 2U);
    EXPECT_GT(checking.back().total, packed);  // the parts' XML, inflated
    for (const std::vector<JobProgress>* phase : {&packing, &checking}) {
        for (std::size_t k = 1; k < phase->size(); ++k) {
            const JobProgress& now = (*phase)[k];
            const JobProgress& before = (*phase)[k - 1];
            EXPECT_LE(now.done, now.total);
            if (before.total == now.total) {
                EXPECT_GE(now.done, before.done);
            }
        }
    }
}

// A stop while the library packs, which nothing can interrupt, or while the
// packed file is checked: the job ends at once with nothing changed, and
// hands its caller what is left to finish, after which no file of the job
// is left. Without a caller to take it, the job finishes it itself.
TEST(ConvertResults, AStopWhilePackingOrCheckingEndsTheJobWithNothingChanged) {
    for (const JobPhase phase : {JobPhase::kPackingWorkbook, JobPhase::kCheckingWorkbook}) {
        for (const bool callerTakesIt : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(phase)) +
                         (callerTakesIt ? ", left behind" : ", finished by the job"));
            TempDir dir;
            WriteBytes(dir / "results.txt", NumberedResults(100000));
            WriteBytes(dir / kWorkbookName, "earlier workbook");
            std::atomic<bool> stop{false};
            std::vector<std::function<void()>> leftBehind;
            JobControl control;
            control.stop = &stop;
            control.report = [&stop, phase](const JobProgress& progress) {
                if (progress.phase == phase) {
                    stop = true;
                }
            };
            if (callerTakesIt) {
                control.leaveBehind = [&leftBehind](std::function<void()> work) {
                    leftBehind.push_back(std::move(work));
                };
            }
            const Expected<ConversionOutcome> outcome =
                ConvertResults(dir / "results.txt", control);
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error().code, ErrorCode::kStopped);
            EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
            if (callerTakesIt && phase == JobPhase::kPackingWorkbook) {
                ASSERT_EQ(leftBehind.size(), 1U);
            }
            for (std::function<void()>& work : leftBehind) {
                std::exchange(work, nullptr)();
            }
            EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
            EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        }
    }
}

TEST(ConvertResults, RunningOutOfMemoryWritesNothing) {
    TempDir dir;
    WriteBytes(dir / kWorkbookName, "earlier workbook");
    WriteBytes(dir / "results.txt",
               "1;111111111;FIRST;0\n1;222222222;SECOND;0\n1;333333333;THIRD;0\n");
    const RowMaker failsOnTheThirdLine = [](std::string_view line) {
        if (line.find("THIRD") != std::string_view::npos) {
            throw std::bad_alloc();
        }
        return MakeResultRow(line);
    };
    const Expected<ConversionOutcome> failed =
        ConvertResults(dir / "results.txt", failsOnTheThirdLine);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ErrorCode::kOutOfMemory);
    EXPECT_EQ(failed.error().message,
              "Not enough memory to convert \"" + PathText(dir / "results.txt") + "\".");
    EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
}

TEST(ConvertResults, UnreadableResultsFileWritesNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir / "a folder");
    WriteBytes(dir / "utf16.txt", std::string_view("\xFF\xFE\x31\x00", 4));
    const struct {
        std::filesystem::path path;
        ErrorCode code;
        std::string message;
    } cases[] = {
        {"", ErrorCode::kNoFileChosen, "Select a file first"},
        {dir / "missing.txt", ErrorCode::kCannotRead, "missing.txt\": no such file or directory"},
        {dir / "a folder", ErrorCode::kCannotRead, "a folder\": it is a folder"},
        {dir / "utf16.txt", ErrorCode::kUnsupportedEncoding, "utf16.txt\" is saved as Unicode"},
    };
    WriteBytes(dir / kWorkbookName, "earlier workbook");
    const std::vector<std::string> before = dir.FileNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ::testing::internal::CaptureStderr();
        const Expected<ConversionOutcome> failed = ConvertResults(c.path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, c.code);
        EXPECT_TRUE(Contains(failed.error().message, c.message)) << failed.error().message;
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        EXPECT_EQ(dir.FileNames(), before);
    }
}

TEST(ConvertResults, FailedSaveKeepsWhatWasThere) {
    const std::string results = "1;123456789;ALPHA SUPPLY;0\n";

    // A folder in the workbook's place can't be replaced by the new workbook.
    TempDir dir;
    WriteBytes(dir / "results.txt", results);
    std::filesystem::create_directory(dir / kWorkbookName);
    WriteBytes(dir / kWorkbookName / "kept.txt", "kept");
    ::testing::internal::CaptureStderr();
    const Expected<ConversionOutcome> blocked = ConvertResults(dir / "results.txt");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().code, ErrorCode::kCannotWrite);
    EXPECT_TRUE(
        Contains(blocked.error().message, "Could not write \"" + PathText(dir / kWorkbookName)))
        << blocked.error().message;
    EXPECT_EQ(ReadBytes(dir / kWorkbookName / "kept.txt"), "kept");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));

#ifndef _WIN32
    // The workbook goes into the folder that the path names, which need not be
    // the folder the system found the file in: "s/.." is taken as written, so
    // here the workbook's folder "b" does not exist.
    TempDir tree;
    std::filesystem::create_directories(tree / "a" / "b");
    WriteBytes(tree / "a" / "b" / "results.txt", results);
    std::filesystem::create_directory_symlink(tree / "a" / "b", tree / "s");
    ::testing::internal::CaptureStderr();
    const Expected<ConversionOutcome> missing =
        ConvertResults(tree / "s" / ".." / "b" / "results.txt");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::kCannotWrite);
    EXPECT_TRUE(Contains(missing.error().message,
                         PathText(tree / "b" / kWorkbookName) + "\": no such file or directory"))
        << missing.error().message;
    EXPECT_FALSE(std::filesystem::exists(tree / "b"));
    EXPECT_EQ(tree.FileNames(), (std::vector<std::string>{"a", "s"}));
#endif
}

TEST(ConvertResults, EveryFailingFileOperationKeepsTheEarlierWorkbookAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto prepare = [&] {
        WriteBytes(dir / "results.txt", "1;123456789;ALPHA SUPPLY;0\n2;987654321;BETA;3\n");
        WriteBytes(dir / kWorkbookName, "earlier workbook");
    };
    Expected<ConversionOutcome> outcome = Error{};
    const auto job = [&] { outcome = ConvertResults(dir / "results.txt"); };
    std::size_t failures = 0;
    test_support::WalkFaults(prepare, job, [&](const test_support::FaultPoint& point) {
        SCOPED_TRACE(point.Describe());
        ASSERT_FALSE(outcome.has_value());  // the conversion has no harmless step to fail
        ++failures;
        EXPECT_TRUE(Contains(outcome.error().message, PathText(dir.path())))
            << outcome.error().message;
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
    });
    EXPECT_GE(failures, 8U);
}

#ifndef _WIN32
TEST(ConvertResults, WorkbookCutShortByAFullDiskIsNeverPutInPlace) {
    TempDir dir;
    std::string results;
    for (std::size_t k = 0; k < 3000; ++k) {
        results += "1;" + std::to_string(100000000 + k) + ";PAYEE NUMBER " + std::to_string(k) +
                   ";" + std::to_string(k % 9) + "\n";
    }
    WriteBytes(dir / "results.txt", results);
    const auto convertWithin = [&](rlim_t limit) {
        WriteBytes(dir / kWorkbookName, "earlier workbook");
        ::testing::internal::CaptureStderr();  // the library's own complaints
        Expected<ConversionOutcome> outcome = [&] {
            test_support::FileSizeLimit full(limit);
            return ConvertResults(dir / "results.txt");
        }();
        ::testing::internal::GetCapturedStderr();
        return outcome;
    };

    // The smallest limit that lets the conversion through: the size of the
    // largest file it writes, one of the library's scratch files.
    rlim_t failing = 1024;
    rlim_t enough = 64 * 1024 * 1024;
    ASSERT_TRUE(convertWithin(enough));
    while (enough - failing > 1) {
        const rlim_t limit = failing + (enough - failing) / 2;
        (convertWithin(limit) ? enough : failing) = limit;
    }
    ASSERT_TRUE(convertWithin(enough));
    // Only this look at the whole workbook needs the reader; the cuts below don't.
    if (test_support::CanReadWorkbooks()) {
        const SeenWorkbook book = ReadWorkbook(dir / kWorkbookName);
        ASSERT_EQ(book.error, "");
        EXPECT_EQ(book.lastRow, 3001);
        EXPECT_EQ(book.Texts(3001),
                  (Texts{"EIN", "100002999", "PAYEE NUMBER 2999", kCodeTexts[2]}));
    }
    const auto workbookSize = static_cast<rlim_t>(std::filesystem::file_size(dir / kWorkbookName));
    ASSERT_LT(workbookSize, enough / 4);

    // Limits that cut the workbook itself, and limits it fits within that cut
    // only the scratch files, at their ends and all along them. The library
    // ignores failed writes to its scratch files and packs what got there:
    // reading the sheet back must find every such cut.
    std::vector<rlim_t> limits = {4096, workbookSize / 2, workbookSize - 22, workbookSize - 1};
    for (const rlim_t fromTheEnd : {1, 2, 5, 12, 13, 20, 100, 700, 5000}) {
        limits.push_back(enough - fromTheEnd);
    }
    for (rlim_t k = 0; k < 24; ++k) {
        limits.push_back(workbookSize + (enough - workbookSize) * k / 24);
    }
    for (const rlim_t limit : limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const Expected<ConversionOutcome> failed = convertWithin(limit);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, ErrorCode::kCannotWrite);
        EXPECT_TRUE(Contains(failed.error().message,
                             "Could not write \"" + PathText(dir / kWorkbookName) + "\": "))
            << failed.error().message;
        if (limit >= workbookSize) {
            EXPECT_TRUE(failed.error().message.ends_with(
                "the disk did not take all of it (it may be full). Free some space on that disk "
                "and try again."))
                << failed.error().message;
        }
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
    }
}
#endif

#ifdef _WIN32
// A virus scanner opens each new file for a moment: the workbook's temporary
// file as libxlsxwriter closes it, the workbook as it goes in. A conversion
// beside one waits for it and succeeds every time.
TEST(ConvertResults, AConversionBesideAVirusScannerSucceeds) {
    TempDir dir;
    std::string results;
    for (int line = 0; line < 200000; ++line) {
        results +=
            "1;" + std::to_string(100000000 + line) + ";NAME;" + std::to_string(line % 9) + "\n";
    }
    WriteBytes(dir / "results.txt", results);
    ASSERT_TRUE(ConvertResults(dir / "results.txt").has_value());
    test_support::HolderProgram scanner(
        test_support::HolderProgram::Scan(dir.path(), std::chrono::milliseconds(400)));
    ASSERT_TRUE(scanner.IsWorking());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Expected<ConversionOutcome> outcome = ConvertResults(dir / "results.txt");
        ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
        EXPECT_EQ(outcome->rows, 200000U);
    }
    scanner.Stop();
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{kWorkbookName, "results.txt"}));
}

// The earlier workbook open in Excel: after a second of waiting the caller is
// told what the job waits for; when the wait runs out it is asked whether to
// try again, and Try Again, once the workbook is closed, puts the new one in.
TEST(ConvertResults, AWorkbookOpenInExcelIsWaitedForAndTriedAgain) {
    TempDir dir;
    WriteBytes(dir / "results.txt", "1;123456789;FIRST;0\n");
    WriteBytes(dir / kWorkbookName, "earlier workbook");
    test_support::HeldFile excel(dir / kWorkbookName, test_support::kSharesReading);
    ASSERT_TRUE(excel.IsHeld());
    std::vector<std::filesystem::path> waitedFor;
    std::vector<std::string> askedToTryAgain;
    JobControl control;
    control.waiting = [&](const std::filesystem::path& file) { waitedFor.push_back(file); };
    control.tryAgain = [&](const Error& error) {
        askedToTryAgain.push_back(error.message);
        excel.Release();
        return true;
    };
    const Expected<ConversionOutcome> outcome = ConvertResults(dir / "results.txt", control);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(waitedFor,
              (std::vector<std::filesystem::path>{dir / kWorkbookName, std::filesystem::path()}));
    EXPECT_EQ(askedToTryAgain,
              std::vector<std::string>{"Could not write " + Quoted(dir / kWorkbookName) +
                                       ": it is open in another program. Close it there and try "
                                       "again; the earlier file is unchanged."});
    EXPECT_NE(ReadBytes(dir / kWorkbookName), "earlier workbook");
    EXPECT_EQ(WaitingText(waitedFor.front()),
              "Waiting for another program to let go of \"Tin Match Results.xlsx\"...");
}
#endif

}  // namespace
}  // namespace orrindale::results
