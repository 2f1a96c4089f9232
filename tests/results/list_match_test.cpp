// The results matched back to the payer's own list: the sheet "Your List" row
// for row against the list in each of its forms, the Follow-up sheet with the
// list's columns, the counts and the warning, what decides which row a line
// answers, and the lists that are refused before anything is written.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "conversion.h"
#include "results/convert_results.h"
#include "support/fault_walk.h"
#include "support/plain_conversion.h"
#include "support/temp_dir.h"
#include "workbook_reader.h"
#include "xlsx_workbook.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orrindale::results {
namespace {

using test_support::ReadBytes;
using test_support::ReadPackagePart;
using test_support::ReadWorkbook;
using test_support::SeenSheet;
using test_support::SeenWorkbook;
using test_support::TempDir;
using test_support::WriteBytes;
using test_support::XmlElement;
using Cells = std::vector<std::string>;

// Held as a std::string so that it can stand in the lists of names compared with `FileNames()` and
// be joined to a path.
const std::string kWorkbookName(kWorkbookFileName);

// The exact text of the RESULT column: the code, a colon and its meaning. The four codes used here
// are 0, 2, 3 and 8, and a change of wording in the conversion has to be repeated here.
const std::string kMatch = "0: TIN and Name combination matches IRS records.";
const std::string kNotIssued = "2: TIN entered is not currently issued.";
const std::string kNoMatch = "3: TIN and Name combination does not match IRS records.";
const std::string kBothKinds = "8: TIN and Name combination matches IRS SSN and EIN records.";
const std::string kNotIssuedAction =
    "Ask the payee for a new Form W-9: the IRS has not issued this TIN.";
const std::string kNoMatchAction =
    "Ask the payee for a Form W-9 with the name exactly as the IRS has it for this TIN (for a "
    "business, the name on its EIN letter).";
const std::string kBothKindsAction =
    "Ask the payee whether to report this TIN as an SSN or an EIN.";

// A payer's vendor export, without a type column: each type comes from how
// its TIN is written.
const Cells kHeadings = {"Vendor ID", "Vendor Name", "Tax ID", "E-mail"};
// The order matters: entry k pairs with `kOutcomes[k]` and stands on row k + 2 of "Your List".
// V004 repeats the TIN of V001, which is entry 0, so its outcome names row 2 in every form, even
// the semicolon list, where V001 is on the first line. No field may hold a comma or a tab, because
// `Delimited` writes them without quotes.
const std::vector<Cells> kVendors = {
    {"V001", "ACME SUPPLY", "12-3456780", "a@acme.example"},  // answered 0
    {"V002", "JOHN SMITH", "123-45-6788", ""},                // answered 3
    {"V003", "BAD TIN", "12-34567AB", "bad@example"},         // removed in step 1
    {"V004", "ACME AGAIN", "12-3456780", ""},                 // removed in step 2
    {"V005", "ANN LEE", "234-56-7890", "ann@example"},        // sent, not answered here
    {"V006", "BOB KING", "345-67-8901", ""},                  // answered 8
};
// The service's answer: three rows of the list, and two lines of another list.
const std::string kResults =
    "1;123456780;ACME SUPPLY;V001;0\n"
    "2;123456788;JOHN SMITH;V002;3\n"
    "2;345678901;BOB KING;V006;8\n"
    "1;999999999;STRANGER;X1;2\n"
    "1;888888888;OTHER;X2;0\n";

// The columns after the list's own: SENT AS, RESULT and WHAT TO DO.
const std::vector<Cells> kOutcomes = {
    {"1;123456780;ACME SUPPLY", kMatch, "Nothing: the name and TIN match."},
    {"2;123456788;JOHN SMITH", kNoMatch, kNoMatchAction},
    {"", "Not sent: removed in step 1 (TIN (1234567AB) contains non-numeric characters)",
     "Get the payee's TIN from their Form W-9 and check it again."},
    {"", "Not sent: removed in step 2 (Identical TIN on row 2)",
     "Nothing new: row 2 has the same TIN."},
    {"2;234567890;ANN LEE", "No answer in this file",
     "Look for it in the results of the list's other parts."},
    {"2;345678901;BOB KING", kBothKinds, kBothKindsAction},
};
// The two lines of `kResults` that no vendor matches, in the order they come there. The first has
// code 2 and so is also expected on the Follow-up sheet; the second has code 0 and is not.
const std::vector<Cells> kNotInList = {
    {"1;999999999;STRANGER", kNotIssued, kNotIssuedAction},
    {"1;888888888;OTHER", kMatch, "Nothing: the name and TIN match."},
};

// Builds the CSV or TSV text: the headings, then one line for each vendor, all ended by CR LF. A
// separator goes before each field but the first, so an empty e-mail leaves one at the end of its
// line, as in "V002,JOHN SMITH,123-45-6788,".
std::string Delimited(char separator) {
    std::string text;
    // The headings are wrapped as a table of one row, so that they go through the same loop as the
    // vendors below.
    for (const Cells& row : std::vector<Cells>{kHeadings}) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            text += (k > 0 ? std::string(1, separator) : "") + row[k];
        }
        text += "\r\n";
    }
    for (const Cells& row : kVendors) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            text += (k > 0 ? std::string(1, separator) : "") + row[k];
        }
        text += "\r\n";
    }
    return text;
}

// Writes the vendors as a workbook with the headings on row 0 and vendor k on row k + 1, since
// `WriteText` is called with positions that count from 0. Each cell is written as text, the TINs
// with their dashes. A failed ASSERT here leaves this function only; the test that called it goes
// on.
void WriteWorkbookList(const TempDir& dir, const std::string& name) {
    Expected<XlsxWorkbook> book =
        XlsxWorkbook::Create({dir / name, dir.path(), dir / name, "Vendors"});
    ASSERT_TRUE(book);
    for (std::size_t column = 0; column < kHeadings.size(); ++column) {
        ASSERT_TRUE(book->WriteText(0, static_cast<std::uint16_t>(column), kHeadings[column]));
    }
    for (std::size_t row = 0; row < kVendors.size(); ++row) {
        for (std::size_t column = 0; column < kVendors[row].size(); ++column) {
            ASSERT_TRUE(book->WriteText(static_cast<std::uint32_t>(row + 1),
                                        static_cast<std::uint16_t>(column), kVendors[row][column]));
        }
    }
    // Closing is checked as well, because the conversion opens this same file next and needs it
    // complete.
    ASSERT_TRUE(book->Close());
}

// The same vendors as the upload's own form, type;TIN;name;account.
std::string SemicolonList() {
    std::string text;
    for (const Cells& row : kVendors) {
        // The type follows from the length of the written TIN: ten characters as in 12-3456780
        // give 1, eleven as in 123-45-6788 give 2. The bad TIN 12-34567AB has ten as well, so it
        // goes out as type 1 and is left for the review to remove.
        const std::string type = row[2].size() == 10 ? "1" : row[2].size() == 11 ? "2" : "3";
        // The columns change places here: the vendor's ID becomes the account number at the end,
        // and the e-mail is dropped because this form has no field for it.
        text += type + ";" + row[2] + ";" + row[1] + ";" + row[0] + "\n";
    }
    return text;
}

// The list's own cells of a row of the semicolon form.
Cells SemicolonCells(const Cells& vendor) {
    // Must choose the type by the same rule as `SemicolonList`; if the two differ, the expected
    // first column no longer agrees with the list that was written.
    const std::string type = vendor[2].size() == 10 ? "1" : vendor[2].size() == 11 ? "2" : "3";
    return {type, vendor[2], vendor[1], vendor[0]};
}

// Reads columns 1 to `columns` of a row, both counted from 1. The result has `columns` texts
// however many cells are filled, so a comparison also checks that the blank ones are blank.
Cells RowTexts(const SeenSheet& sheet, int row, int columns) {
    Cells texts;
    for (int column = 1; column <= columns; ++column) {
        texts.push_back(sheet.At(row, column).text);
    }
    return texts;
}

// Joins the list's own cells and the added columns into one expected row. `own` is taken by value,
// so the shared constants stay as they are, and a braced row of empty strings can be passed for an
// answer without a list row.
Cells Concat(Cells own, const Cells& outcome) {
    own.insert(own.end(), outcome.begin(), outcome.end());
    return own;
}

// A conversion's result with the workbook it wrote. `book` stays empty when the conversion failed
// or no workbook reader is at hand, so a test checks `outcome` first and skips before it looks at
// cells.
struct Joined {
    Expected<ConversionOutcome> outcome;
    SeenWorkbook book;
};

// Writes the results as results.txt in `dir`, converts them against `list` and reads the workbook
// back. The list must have been written before the call, unless a refusal is what the caller
// wants.
Joined ConvertWithList(const TempDir& dir, const std::string& results,
                       const std::filesystem::path& list) {
    WriteBytes(dir / "results.txt", results);
    Joined done{ConvertResults(dir / "results.txt", ConversionOptions{list}), {}};
    // `outcome` has to be tested first: the workbook's path exists only in a successful one.
    if (done.outcome && test_support::CanReadWorkbooks()) {
        done.book = ReadWorkbook(done.outcome->workbookFile);
    }
    return done;
}

// Runs the same vendors through four forms of list and holds them all to the same expectations;
// only the headings and the list's own cells differ between the semicolon form and the others.
TEST(ConvertResultsWithAList, YourListShowsEveryRowOfTheListInEachFormWithWhatBecameOfIt) {
    const struct {
        std::string file;
        bool semicolons;
    } forms[] = {
        {"list.txt", true}, {"list.csv", false}, {"list.tsv", false}, {"list.xlsx", false}};
    // Each form gets a folder of its own, so that the exact check of file names below sees nothing
    // left from the form before.
    for (const auto& form : forms) {
        SCOPED_TRACE(form.file);
        TempDir dir;
        if (form.semicolons) {
            WriteBytes(dir / form.file, SemicolonList());
        } else if (form.file.ends_with(".xlsx")) {
            WriteWorkbookList(dir, form.file);
        } else {
            WriteBytes(dir / form.file, Delimited(form.file.ends_with(".csv") ? ',' : '\t'));
        }
        const Joined done = ConvertWithList(dir, kResults, dir / form.file);
        ASSERT_TRUE(done.outcome) << done.outcome.error().message;
        ASSERT_TRUE(done.outcome->list);
        const ListMatch& list = *done.outcome->list;
        EXPECT_EQ(list.listFile, dir / form.file);
        // The six rows divide into 3 matched (V001, V002, V006), 2 not sent (V003, V004) and 1
        // without an answer (V005). The two lines not in the list are counted apart, since they
        // are answers and not rows.
        EXPECT_EQ(list.rows, 6U);
        EXPECT_EQ(list.matched, 3U);
        EXPECT_EQ(list.notSent, 2U);
        EXPECT_EQ(list.withoutAnswer, 1U);
        EXPECT_EQ(list.linesNotInList, 2U);
        EXPECT_FALSE(list.mostlyUnmatched);
        // The status speaks of the list's rows only: the two answers that belong to no row are not
        // mentioned in it.
        EXPECT_EQ(ListMatchStatus(list),
                  "3 rows of " + form.file + " matched, 2 not sent, 1 without an answer.");
        // Nothing but the workbook is written: the list is reviewed in memory.
        EXPECT_EQ(dir.FileNames(),
                  (std::vector<std::string>{kWorkbookName, form.file, "results.txt"}));

        // The checks above need only the returned outcome and the folder; those below need the
        // workbook read back.
        ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
        const SeenWorkbook& book = done.book;
        ASSERT_EQ(book.error, "");
        // The order is part of the contract: the printing test at the end finds each sheet's XML
        // part and its print titles by this position.
        EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"TIN Matching Results", "Your List",
                                                             "Summary", "Follow-up"}));
        EXPECT_EQ(book.activeSheet, "TIN Matching Results");

        // The list's rows one for one, in its order, with its own columns and
        // headings (a semicolon list has none: its fields by position).
        const SeenSheet yours = book.Sheet("Your List");
        const Cells headings =
            form.semicolons ? Cells{"TYPE", "TIN", "NAME", "ACCOUNT NUMBER"} : kHeadings;
        const Cells added = {"SENT AS", "RESULT", "WHAT TO DO"};
        // Seven columns: four of the list's own, then the three added ones.
        EXPECT_EQ(RowTexts(yours, 1, 7), Concat(headings, added));
        for (int column = 1; column <= 7; ++column) {
            EXPECT_TRUE(yours.At(1, column).bold) << column;
        }
        for (std::size_t k = 0; k < kVendors.size(); ++k) {
            SCOPED_TRACE("list row " + std::to_string(k));
            const Cells own = form.semicolons ? SemicolonCells(kVendors[k]) : kVendors[k];
            // Row 1 holds the headings and sheet rows count from 1, hence k + 2. The TIN column
            // keeps the dashes of the list, while SENT AS shows the digits that were sent:
            // 12-3456780 beside 1;123456780;ACME SUPPLY.
            EXPECT_EQ(RowTexts(yours, static_cast<int>(k) + 2, 7), Concat(own, kOutcomes[k]));
        }
        // The results' fills on RESULT, none on the rows without an answer.
        EXPECT_EQ(yours.At(2, 6).fillColor, "FF00FF00");
        // Column 6 is RESULT. Row 3 is V002 with code 3, red with white text; row 7 is V006 with
        // code 8, yellow; rows 4 and 6 are V003, never sent, and V005, still open.
        EXPECT_EQ(yours.At(3, 6).fillColor, "FFFF0000");
        EXPECT_EQ(yours.At(3, 6).fontColor, "FFFFFFFF");
        EXPECT_EQ(yours.At(4, 6).fill, "");
        EXPECT_EQ(yours.At(6, 6).fill, "");
        EXPECT_EQ(yours.At(7, 6).fillColor, "FFFFFF00");
        // Below the list, the answers for rows it does not have.
        EXPECT_EQ(RowTexts(yours, 8, 7), (Cells{"Not in your list", "", "", "", "", "", ""}));
        EXPECT_TRUE(yours.At(8, 1).bold);
        // The list's four columns are blank here because no row of the list belongs to the answer;
        // SENT AS is what identifies it.
        EXPECT_EQ(RowTexts(yours, 9, 7), Concat({"", "", "", ""}, kNotInList[0]));
        EXPECT_EQ(RowTexts(yours, 10, 7), Concat({"", "", "", ""}, kNotInList[1]));
        // One row of headings, six of the list, the "Not in your list" line and two answers make
        // ten.
        EXPECT_EQ(yours.lastRow, 10);
        EXPECT_EQ(yours.freezePanes, "A2");
        // The filter spans all seven columns and reaches down over the answers below the list too.
        EXPECT_EQ(yours.autoFilter, "A1:G10");
        // Every cell is text: a TIN keeps its dashes and zeros as the list has them.
        for (const auto& [at, cell] : yours.cells) {
            // In a worksheet's XML the cell type "s" marks a shared string, so a number or a date
            // would show up here as another type.
            EXPECT_EQ(cell.type, "s") << at.first << "," << at.second;
        }

        // The records to follow up, by code, with the list's own columns:
        // 2 (a line not in the list), 3, then 8.
        const SeenSheet followUp = book.Sheet("Follow-up");
        EXPECT_EQ(RowTexts(followUp, 1, 7), Concat(headings, added));
        // The list's own cells of vendor k as this form of the list has them, for the rows of the
        // Follow-up sheet.
        const auto own = [&](std::size_t k) {
            return form.semicolons ? SemicolonCells(kVendors[k]) : kVendors[k];
        };
        // Sorted by code and not by place in the list: the stranger's code 2 comes before V002
        // with 3 and V006 with 8, though its line follows theirs in the results.
        EXPECT_EQ(RowTexts(followUp, 2, 7), Concat({"", "", "", ""}, kNotInList[0]));
        EXPECT_EQ(RowTexts(followUp, 3, 7), Concat(own(1), kOutcomes[1]));
        EXPECT_EQ(RowTexts(followUp, 4, 7), Concat(own(5), kOutcomes[5]));
        // The headings and three records. Rows with code 0, rows that were not sent and the row
        // still without an answer are not among them.
        EXPECT_EQ(followUp.lastRow, 4);

        // The Summary names the list and counts its rows as they came out.
        const SeenSheet summary = book.Sheet("Summary");
        EXPECT_EQ(summary.At(4, 1).text, "Your list: " + form.file);
        EXPECT_EQ(RowTexts(summary, 19, 3), (Cells{"YOUR LIST", "ROWS", "SHARE"}));
        // These fill rows 20 to 24, directly under the headings on row 19. The total is 3 + 2 + 1
        // = 6; the results not in the list come after it because they are not part of it.
        const std::vector<std::pair<std::string, int>> counts = {
            {"Rows matched to a result", 3},
            {"Rows not sent: removed by the review", 2},
            {"Rows sent, without an answer in this file", 1},
            {"Total", 6},
            {"Results not in your list", 2},
        };
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const int row = 20 + static_cast<int>(k);
            EXPECT_EQ(summary.At(row, 1).text, counts[k].first);
            // The text is compared as a number, so the way the file spells the value doesn't
            // matter; its display format is checked on the next line.
            EXPECT_EQ(std::stod(summary.At(row, 2).text), counts[k].second);
            EXPECT_EQ(summary.At(row, 2).numberFormat, "#,##0");
        }
    }
}

// Which row a line answers: its account number where the list's sent rows
// hold it once, else its TIN; the first answer stands, unless it only says
// that the request was a duplicate.
TEST(ConvertResultsWithAList, EachLineAnswersTheRowOfItsAccountNumberOrElseOfItsTin) {
    TempDir dir;
    // Each row sets up one case. A1 is used once and SAME twice, and the last four rows have no
    // account number, so only their TIN can find them.
    WriteBytes(dir / "list.txt",
               "1;111111111;BY ACCOUNT;A1\n"
               "1;333333333;SHARED FIRST;SAME\n"
               "1;444444444;SHARED SECOND;SAME\n"
               "1;555555555;DUPLICATE FIRST;\n"
               "1;666666666;DUPLICATE LAST;\n"
               "1;777777777;FIRST ANSWER;\n"
               "1;121212121;NO VALID CODE;\n");
    // The first line finds row A1 by its account number although its TIN is another. SAME stands
    // on two rows, so the second line goes by TIN 444444444 and leaves SHARED FIRST without an
    // answer. Code 5 gives way to 0 whether it comes before or after it, but 3 is kept when a 0
    // follows. X is not a valid code, so the last row stays open.
    const Joined done = ConvertWithList(dir,
                                        "1;222222222;ANOTHER TIN;A1;0\n"
                                        "1;444444444;SHARED;SAME;3\n"
                                        "1;555555555;DUPLICATE FIRST;;5\n"
                                        "1;555555555;DUPLICATE FIRST;;0\n"
                                        "1;666666666;DUPLICATE LAST;;0\n"
                                        "1;666666666;DUPLICATE LAST;;5\n"
                                        "1;777777777;FIRST ANSWER;;3\n"
                                        "1;777777777;FIRST ANSWER;;0\n"
                                        "1;121212121;NO VALID CODE;;X\n"
                                        "\n",
                                        dir / "list.txt");
    ASSERT_TRUE(done.outcome) << done.outcome.error().message;
    const ListMatch& list = *done.outcome->list;
    // Nine lines with text match only five rows: three rows get two lines each, and the line with
    // X counts for none. The other two of the seven rows are without an answer.
    EXPECT_EQ(list.matched, 5U);
    EXPECT_EQ(list.withoutAnswer, 2U);
    // Lines without a valid code answer nothing, and are no answer for
    // another list either.
    EXPECT_EQ(list.linesNotInList, 0U);
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenSheet yours = done.book.Sheet("Your List");
    const std::vector<std::string> results = {
        kMatch,   "No answer in this file", kNoMatch, kMatch, kMatch,
        kNoMatch, "No answer in this file",
    };
    for (std::size_t k = 0; k < results.size(); ++k) {
        EXPECT_EQ(yours.At(static_cast<int>(k) + 2, 6).text, results[k]) << "list row " << k;
    }
    // The headings and seven rows, with no "Not in your list" section below, because no line was
    // left over.
    EXPECT_EQ(yours.lastRow, 8);
}

TEST(ConvertResultsWithAList, AListMostlyNotInTheResultsIsWarnedAboutAndTheWorkbookWritten) {
    // The message needs only these fields, so they are filled by hand. 5000 is shown as 5,000, and
    // both names are put in quotes.
    ListMatch few;
    few.listFile = "LIST";
    few.rows = 5000;
    few.matched = 12;
    EXPECT_EQ(UnmatchedListMessage(few, "RESULTS"),
              "Only 12 of 5,000 rows of \"LIST\" are in \"RESULTS\". Is it the list that was "
              "reviewed for these results?");
    // Both lists have six rows that mostly go unmatched, so that alone can't decide the warning.
    // In the first case three of the four results are for TINs the list lacks; in the second both
    // results are in it.
    const struct {
        const char* name;
        std::string results;
        bool warned;
    } cases[] = {
        {"the results of another list",
         "1;900000001;X;;0\n1;900000002;Y;;3\n1;100000001;A;;0\n1;900000004;Z;;1\n", true},
        // A long list goes out in parts, each answered on its own: this part's
        // results are all in the list, though most of its rows are not in them.
        {"the results of one part", "1;100000001;A;;0\n1;100000002;B;;3\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "list.txt",
                   "1;100000001;A\n1;100000002;B\n1;100000003;C\n1;100000004;D\n1;100000005;E\n"
                   "1;100000006;F\n");
        const Joined done = ConvertWithList(dir, c.results, dir / "list.txt");
        ASSERT_TRUE(done.outcome) << done.outcome.error().message;
        EXPECT_EQ(done.outcome->list->mostlyUnmatched, c.warned);
        // The warning doesn't stop the conversion: the outcome is a success and the workbook is
        // there in both cases.
        EXPECT_TRUE(std::filesystem::exists(dir / kWorkbookName));
    }
}

TEST(ConvertResultsWithAList, AListThatCantBeUsedIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    std::filesystem::create_directories(dir / "other");
    std::filesystem::create_directories(dir / "a folder");
    WriteBytes(dir / "results.txt", kResults);
    // Plain text under the workbook's name, in another folder: the refusal expected for it can't
    // come from the content, only from the name.
    WriteBytes(dir / "other" / kWorkbookName, "an earlier conversion elsewhere");
    // The length is given because the text holds a zero byte, at which a string_view made from the
    // bare literal would end.
    WriteBytes(dir / "utf16.txt", std::string_view("\xFF\xFE\x31\x00", 4));
    WriteBytes(dir / "old.xls", std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // Not an empty file: it has two line ends but no record, which is the case the message speaks
    // of.
    WriteBytes(dir / "empty.csv", "\r\n\r\n");
    WriteBytes(dir / "notes.txt", "Dear payee,\nplease send us your Form W-9.\n");
    // Starts with a space because it is appended to a finished sentence.
    const std::string choose = " Choose the list that was reviewed for these results.";
    // The common start of the refusals that concern the match itself. Files that can't be read at
    // all have messages beginning with "Could not read" or with the path.
    const auto refused = [](const std::filesystem::path& list) {
        return "Could not match the results to " + Quoted(list) + ": ";
    };
    // One list that must be refused, with the error expected for it. `whole` is false where only
    // the start of the message is held fixed, so its remaining words may change without breaking
    // the test.
    struct Case {
        std::filesystem::path list;
        ErrorCode code;
        std::string message;  // the whole message, or its start when `whole` is false
        bool whole = true;
    };
    std::vector<Case> cases = {
        {dir / "missing.csv", ErrorCode::kCannotRead,
         "Could not read " + Quoted(dir / "missing.csv") +
             ": no such file or directory. Check the name and the folder."},
        {dir / "a folder", ErrorCode::kCannotRead, "Could not read " + Quoted(dir / "a folder"),
         false},
        {dir / "utf16.txt", ErrorCode::kUnsupportedEncoding, Quoted(dir / "utf16.txt"), false},
        {dir / "old.xls", ErrorCode::kCannotRead, "Could not read " + Quoted(dir / "old.xls"),
         false},
        {dir / kWorkbookName, ErrorCode::kCannotRead,
         refused(dir / kWorkbookName) + "it is a workbook that a conversion writes, not a list." +
             choose},
        {dir / "other" / kWorkbookName, ErrorCode::kCannotRead,
         refused(dir / "other" / kWorkbookName) +
             "it is a workbook that a conversion writes, not a list." + choose},
        {dir / "results.txt", ErrorCode::kCannotRead,
         refused(dir / "results.txt") + "it is the results file itself." + choose},
        {dir / "empty.csv", ErrorCode::kCannotRead,
         refused(dir / "empty.csv") + "it holds no record." + choose},
        {dir / "notes.txt", ErrorCode::kCannotRead,
         refused(dir / "notes.txt") +
             "the review would send none of its rows, so it can't be the list that was reviewed "
             "for these results. Choose that list."},
    };
#ifndef _WIN32
    // The workbook under another name.
    WriteBytes(dir / kWorkbookName, "earlier workbook");
    // A hard link is a second name for the same file, so comparing names would not notice that
    // this list is the workbook about to be replaced. The workbook has to exist before it can be
    // linked.
    std::filesystem::create_hard_link(dir / kWorkbookName, dir / "linked.xlsx");
    cases.push_back({dir / "linked.xlsx", ErrorCode::kCannotRead,
                     refused(dir / "linked.xlsx") +
                         "it is a workbook that a conversion writes, not a list." + choose});
    // Nothing ever writes to this pipe. Opening it for reading in the ordinary way would wait for
    // a writer, so the refusal must come without such a wait or the test would hang.
    ASSERT_EQ(mkfifo((dir / "list.pipe").c_str(), 0600), 0);
    cases.push_back({dir / "list.pipe", ErrorCode::kCannotRead,
                     "Could not read " + Quoted(dir / "list.pipe") +
                         ": a list read from a pipe or a device can't be matched row for row. "
                         "Save it as a file first."});
#endif
    // On Windows the block above is left out, so this is the write that puts the earlier workbook
    // in place there. The names are recorded only afterwards, when every file of the cases exists.
    WriteBytes(dir / kWorkbookName, "earlier workbook");
    const std::vector<std::string> before = dir.FileNames();
    // All cases share one folder, so each refusal must leave it untouched for the next one too.
    for (const Case& c : cases) {
        SCOPED_TRACE(PathText(c.list));
        const Expected<ConversionOutcome> outcome =
            ConvertResults(dir / "results.txt", ConversionOptions{c.list});
        // Stops the test if a list is accepted, because the lines below read an error that a
        // success does not have.
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().code, c.code);
        if (c.whole) {
            EXPECT_EQ(outcome.error().message, c.message);
        } else {
            EXPECT_TRUE(outcome.error().message.starts_with(c.message)) << outcome.error().message;
        }
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        EXPECT_EQ(dir.FileNames(), before);
    }
}

TEST(ConvertResultsWithAList, EveryFailingFileOperationKeepsTheEarlierWorkbook) {
    TempDir dir;
    // Writes both inputs and the earlier workbook again, so that a run starts from known bytes
    // whatever the run before it left behind.
    const auto prepare = [&] {
        WriteBytes(dir / "list.csv", Delimited(','));
        WriteBytes(dir / "results.txt", kResults);
        WriteBytes(dir / kWorkbookName, "earlier workbook");
    };
    // Declared outside the job so that the check can see the result of the run; it has to be given
    // some value until the job assigns one.
    Expected<ConversionOutcome> outcome = Error{};
    const auto job = [&] {
        outcome = ConvertResults(dir / "results.txt", ConversionOptions{dir / "list.csv"});
    };
    std::size_t failures = 0;
    test_support::WalkFaults(prepare, job, [&](const test_support::FaultPoint& point) {
        SCOPED_TRACE(point.Describe());
        // An ASSERT inside the lambda leaves only that call, so one fault that is wrongly survived
        // doesn't end the walk, and it isn't counted as a failure either.
        ASSERT_FALSE(outcome.has_value());
        ++failures;
        // Both halves are needed: the old workbook keeps its bytes, and no half-written or
        // temporary file stays beside it.
        EXPECT_EQ(ReadBytes(dir / kWorkbookName), "earlier workbook");
        EXPECT_EQ(dir.FileNames(),
                  (std::vector<std::string>{kWorkbookName, "list.csv", "results.txt"}));
    });
    // Keeps the test from passing when hardly any fault was reached. It is a lower bound, so file
    // operations may be added without a change here.
    EXPECT_GE(failures, 10U);
}

// Every sheet prints on Letter paper in landscape, the workbook's name at the
// top of each page and "Page N of M" at its foot; the Summary on one page,
// the others one page wide with their header row on every page.
TEST(ConvertResultsWithAList, EverySheetPrintsOnLetterLandscapeWithTheNameAndPageNumbers) {
    TempDir dir;
    WriteBytes(dir / "list.csv", Delimited(','));
    const Joined done = ConvertWithList(dir, kResults, dir / "list.csv");
    ASSERT_TRUE(done.outcome) << done.outcome.error().message;
    const std::filesystem::path& workbook = done.outcome->workbookFile;
    // In these codes &C centres the text, &F is the file's name, &P the page and &N the number of
    // pages. Each ampersand is written as an entity because this is compared with the raw XML.
    const std::string headerFooter =
        "<headerFooter><oddHeader>&amp;C&amp;F</oddHeader><oddFooter>&amp;CPage &amp;P of "
        "&amp;N</oddFooter></headerFooter>";
    // The entries stand in the order of the sheets, since the loop derives the part's name from
    // the index. A fitToHeight of 0 lets a sheet run to as many pages down as it needs.
    const struct {
        const char* sheet;
        std::string pageSetup;
    } sheets[] = {
        {"TIN Matching Results",
         "<pageSetup paperSize=\"1\" fitToHeight=\"0\" orientation=\"landscape\"/>"},
        {"Your List", "<pageSetup paperSize=\"1\" fitToHeight=\"0\" orientation=\"landscape\"/>"},
        // Absent fitToWidth and fitToHeight are one page each way.
        {"Summary", "<pageSetup paperSize=\"1\" orientation=\"landscape\"/>"},
        {"Follow-up", "<pageSetup paperSize=\"1\" fitToHeight=\"0\" orientation=\"landscape\"/>"},
    };
    for (std::size_t k = 0; k < std::size(sheets); ++k) {
        SCOPED_TRACE(sheets[k].sheet);
        // Part names count from 1, so index 0 reads sheet1.xml. The parts are read straight from
        // the package, which is why this test has no skip for a missing workbook reader.
        const std::string xml =
            ReadPackagePart(workbook, "xl/worksheets/sheet" + std::to_string(k + 1) + ".xml");
        ASSERT_NE(xml, "");
        // This switch makes the fitting to pages take effect; without it the page counts in
        // pageSetup would be ignored.
        EXPECT_EQ(XmlElement(xml, "pageSetUpPr"), "<pageSetUpPr fitToPage=\"1\"/>");
        EXPECT_EQ(XmlElement(xml, "pageSetup"), sheets[k].pageSetup);
        EXPECT_EQ(XmlElement(xml, "headerFooter"), headerFooter);
    }
    const std::string book = ReadPackagePart(workbook, "xl/workbook.xml");
    // localSheetId counts from 0, unlike the part names: 0 is the results sheet and 3 is
    // Follow-up. $1:$1 is the whole first row, and the sheet names are quoted because of their
    // spaces or hyphen.
    EXPECT_NE(book.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'TIN "
                        "Matching Results'!$1:$1</definedName>"),
              std::string::npos)
        << book;
    EXPECT_NE(book.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"3\">"
                        "'Follow-up'!$1:$1</definedName>"),
              std::string::npos)
        << book;
    // The chart's axis and its values show thousands separators.
    const std::string chart = ReadPackagePart(workbook, "xl/charts/chart1.xml");
    // With sourceLinked at 0 the chart uses this format itself and doesn't take over the format of
    // the cells it draws from.
    EXPECT_NE(chart.find("<c:numFmt formatCode=\"#,##0\" sourceLinked=\"0\"/>"), std::string::npos)
        << chart;
}

}  // namespace
}  // namespace orrindale::results
