// A list reviewed in memory, row for row, in each of its forms: what is sent
// is what RunReview writes to the ready file, every row keeps its own cells,
// and every row that is not sent says in which step and why.
#include "review/list_review.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <optional>
#include <string>
#include <vector>

#include "review/review_run.h"
#include "support/plain_review.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orrindale::review {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// The columns are deliberately not in the order of the upload, and E-mail has no place in it. The
// review has to find its four fields by these headings, with Vendor ID as the account number.
const std::vector<std::string> kHeadings = {"Vendor ID", "Vendor Name", "Tax ID", "Type", "E-mail"};

// The list's rows, and what becomes of each.
struct Row {
    // In the order of kHeadings; SemicolonList and the test pick cells by these positions.
    std::vector<std::string> cells;
    std::optional<std::string> sentAs;  // "type;TIN;name;account" as the ready file holds it
    int step = 0;                       // that removed it
    std::string reason;
    // The position in the list as it was given, counted from 0, not the position after earlier
    // removals.
    std::optional<std::size_t> sameTinAs;
};

// Step 0 with an empty reason is also what the review must report for a row that is sent.
Row Sent(std::vector<std::string> cells, std::string sentAs) {
    return {std::move(cells), std::move(sentAs), 0, "", std::nullopt};
}

// Only the rows removed in step 2 pass sameTinAs, since only a duplicate points to another row.
Row Removed(std::vector<std::string> cells, int step, std::string reason,
            std::optional<std::size_t> sameTinAs = std::nullopt) {
    return {std::move(cells), std::nullopt, step, std::move(reason), sameTinAs};
}

// The rows cover steps 1 to 3 and what is sent. TINs are compared after the clean-up of step 1:
// "123456780" in row 5 equals "12-3456780" in row 0 once the dash is gone. Padding with zeros on
// the left turns 2345678 into 002345678, and an empty TIN into the 000000000 that its reason
// names.
const std::vector<Row> kRows = {
    Sent({"V001", "ACME SUPPLY, INC.", "12-3456780", "1", "a@acme.example"},
         "1;123456780;ACME SUPPLY INC;V001"),
    Sent({"V002", "JOHN SMITH", "123-45-6788", "2", ""}, "2;123456788;JOHN SMITH;V002"),
    Removed({"V003", "BAD TIN", "12-34567AB", "1", "bad@example"}, 1,
            "TIN (1234567AB) contains non-numeric characters"),
    Removed({"V004", "LONG TIN", "1234567890", "1", ""}, 1, "TIN length is 10 (too long)"),
    Removed({"V005", "NO TIN", "", "1", ""}, 1, "TIN is 000000000"),
    Removed({"V006", "ACME AGAIN", "123456780", "1", ""}, 2, "Identical TIN", 0),
    Removed({"V007", "BAD TYPE", "223456789", "4", ""}, 3, "Type is 4, which is incorrect"),
    // Its TIN's first row is removed later, in step 3: neither is sent.
    Removed({"V008", "SAME AS BAD TYPE", "223456789", "1", ""}, 2, "Identical TIN", 6),
    Sent({"V009", "SHORT TIN", "2345678", "2", "s@example"}, "2;002345678;SHORT TIN;V009"),
};

std::string Delimited(char separator) {
    std::string text;
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            // Only "ACME SUPPLY, INC." needs the quotes here, and it gets them in the
            // tab-separated form as well, where the comma would do no harm.
            const bool quote = cells[k].find_first_of(",\"") != std::string::npos;
            text += (k > 0 ? std::string(1, separator) : "") +
                    (quote ? "\"" + cells[k] + "\"" : cells[k]);
        }
        text += "\r\n";
    };
    line(kHeadings);
    for (const Row& row : kRows) {
        line(row.cells);
    }
    return text;
}

void WriteWorkbook(const std::filesystem::path& path) {
    lxw_workbook* book = workbook_new(path.string().c_str());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Vendors");
    for (lxw_col_t col = 0; col < kHeadings.size(); ++col) {
        worksheet_write_string(sheet, 0, col, kHeadings[col].c_str(), nullptr);
    }
    for (lxw_row_t row = 0; row < kRows.size(); ++row) {
        const std::vector<std::string>& cells = kRows[row].cells;
        for (lxw_col_t col = 0; col < cells.size(); ++col) {
            // An empty cell is left out of the sheet altogether. NO TIN has such a gap between two
            // filled cells, and its Type must still be read from the fourth column.
            if (!cells[col].empty()) {
                // Rows move down by one for the headings. TINs and types are stored as text, so no
                // number format can touch their digits or dashes.
                worksheet_write_string(sheet, row + 1, col, cells[col].c_str(), nullptr);
            }
        }
    }
    // Closing is what writes the file and frees the workbook, so the result is checked here and
    // not after the single cells.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// The same list as the upload's own form: type;TIN;name;account, its own
// cells the four fields.
std::string SemicolonList() {
    std::string text;
    for (const Row& row : kRows) {
        // Type, TIN, name and account stand at positions 3, 2, 1 and 0 of a row. The e-mail cell
        // is dropped, which leaves this form four columns.
        text += row.cells[3] + ";" + row.cells[2] + ";" + row.cells[1] + ";" + row.cells[0] + "\n";
    }
    return text;
}

// The bar shows where one cell ends and the next begins, so a semicolon kept inside a cell can't
// be mistaken for a boundary.
std::string Joined(const std::vector<std::string_view>& cells) {
    std::string text;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        text += (k > 0 ? "|" : "") + std::string(cells[k]);
    }
    return text;
}

TEST(ReviewListInMemory, TellsForEveryRowInEveryFormWhatIsSentOrWhyNot) {
    // Every form holds the same rows, so one table of expected fates serves all four. Only the
    // semicolon list has no headings, and its cells are in another order.
    const struct {
        std::string file;
        bool headed;
    } forms[] = {{"list.txt", false}, {"list.csv", true}, {"list.tsv", true}, {"list.xlsx", true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.file);
        TempDir dir;
        const std::filesystem::path list = dir / form.file;
        if (form.file.ends_with(".txt")) {
            WriteBytes(list, SemicolonList());
        } else if (form.file.ends_with(".xlsx")) {
            WriteWorkbook(list);
        } else {
            WriteBytes(list, Delimited(form.file.ends_with(".csv") ? ',' : '\t'));
        }
        const Expected<ReviewedList> reviewed = ReviewListInMemory(list);
        ASSERT_TRUE(reviewed) << reviewed.error().message;
        // Nothing is written.
        EXPECT_EQ(dir.FileNames(), std::vector<std::string>{form.file});
        // Removed rows still count, since the caller wants an answer for each row of the list. The
        // heading row does not.
        ASSERT_EQ(reviewed->RowCount(), kRows.size());
        EXPECT_EQ(reviewed->SentCount(), 3U);
        EXPECT_EQ(reviewed->Headings(), form.headed ? kHeadings : std::vector<std::string>{});
        EXPECT_EQ(reviewed->ColumnCount(), form.headed ? 5U : 4U);

        std::string sent;
        std::vector<std::string_view> cells;
        for (std::size_t k = 0; k < kRows.size(); ++k) {
            SCOPED_TRACE("row " + std::to_string(k));
            const Row& row = kRows[k];
            reviewed->Cells(k, cells);
            std::vector<std::string> expected = row.cells;
            if (!form.headed) {
                expected = {row.cells[3], row.cells[2], row.cells[1], row.cells[0]};
            }
            // Empty cells at the end of a row aren't reported: V002 has no e-mail and gives four
            // cells instead of five. An empty cell in the middle, like the missing TIN of V005,
            // stays.
            while (!expected.empty() && expected.back().empty()) {
                expected.pop_back();
            }
            EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), expected);

            const RowFate fate = reviewed->Fate(k);
            EXPECT_EQ(fate.sent, row.sentAs.has_value());
            if (fate.sent) {
                const std::string record = std::string(fate.type) + ";" + std::string(fate.tin) +
                                           ";" + std::string(fate.name) + ";" +
                                           std::string(fate.account);
                EXPECT_EQ(record, *row.sentAs);
                // Collected in the order of the rows and with the line ends of the ready file, to
                // be compared with that file as a whole below.
                sent += record + "\r\n";
            }
            EXPECT_EQ(fate.removedInStep, row.step);
            EXPECT_EQ(fate.reason, row.reason);
            EXPECT_EQ(fate.sameTinAs, row.sameTinAs);
        }
        // What the review itself sends, in the same order.
        ASSERT_TRUE(RunReview(list));
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), sent);
    }
}

TEST(ReviewListInMemory, KeepsEveryCellOfASemicolonLineAndOfAWideRow) {
    TempDir dir;
    // A semicolon line is split at its first three semicolons, as the review
    // reads it: the rest is the account number, semicolons and all.
    WriteBytes(dir / "list.txt", "\n  \n1;123456789;NAME;ACC;9\n2;987654321\n;;223456789;X\n");
    const Expected<ReviewedList> semicolons = ReviewListInMemory(dir / "list.txt");
    ASSERT_TRUE(semicolons) << semicolons.error().message;
    ASSERT_EQ(semicolons->RowCount(), 3U);
    std::vector<std::string_view> cells;
    // The type is the first character of a line, even if that is a semicolon. In ";;223456789;X"
    // the first semicolon is therefore the type and the second one separates it from the TIN. A
    // line that stops after its TIN gives two cells and no empty ones.
    const std::vector<std::string> expected = {"1|123456789|NAME|ACC;9", "2|987654321",
                                               ";|223456789|X"};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        semicolons->Cells(k, cells);
        EXPECT_EQ(Joined(cells), expected[k]) << "row " << k;
    }
    EXPECT_EQ(semicolons->Fate(2).reason, "Type is ;, which is incorrect");

    // A CSV row keeps the columns of its first row, far past the ones read.
    std::string wide = "Name,TIN";
    std::string record = "ANN,123456789";
    // Two columns and 28 more make 30. Each added cell holds its own column number counted from 1,
    // so the cell at index 29 must read "30".
    for (int k = 3; k <= 30; ++k) {
        wide += ",Column " + std::to_string(k);
        record += "," + std::to_string(k);
    }
    WriteBytes(dir / "wide.csv", wide + "\n" + record + "\n");
    const Expected<ReviewedList> rows = ReviewListInMemory(dir / "wide.csv");
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(rows->ColumnCount(), 30U);
    rows->Cells(0, cells);
    ASSERT_EQ(cells.size(), 30U);
    EXPECT_EQ(cells[29], "30");
    // The list has no column for a type, and its row is sent all the same.
    EXPECT_TRUE(rows->Fate(0).sent);
    EXPECT_EQ(rows->Fate(0).tin, "123456789");
}

TEST(ReviewListInMemory, RefusesWhatTheReviewRefusesAndAListReadFromAPipe) {
    TempDir dir;
    // The length is given because the text ends in a zero byte, which a plain C string would lose.
    // The first two bytes are the byte order mark of UTF-16 in little-endian order.
    WriteBytes(dir / "utf16.txt", std::string_view("\xFF\xFE\x31\x00", 4));
    struct Case {
        std::filesystem::path list;
        ErrorCode code;
        // Only a part of the message, looked up with find, so the wording around it may change.
        std::string message;
    };
    std::vector<Case> cases = {
        {dir / "missing.txt", ErrorCode::kCannotRead,
         "Could not read \"" + (dir / "missing.txt").string() +
             "\": no such file or directory. Check the name and the folder."},
        {dir / "utf16.txt", ErrorCode::kUnsupportedEncoding, "is saved as Unicode"},
    };
#ifndef _WIN32
    // No one opens the other end of this pipe. Opening it for reading in the usual way would wait
    // for a writer and hang the test, so the refusal has to come without that.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    cases.push_back({dir / "pipe", ErrorCode::kCannotRead,
                     "a list read from a pipe or a device can't be matched row for row. Save it "
                     "as a file first."});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.string());
        const Expected<ReviewedList> refused = ReviewListInMemory(c.list);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, c.code);
        EXPECT_NE(refused.error().message.find(c.message), std::string::npos)
            << refused.error().message;
    }
}

}  // namespace
}  // namespace orrindale::review
