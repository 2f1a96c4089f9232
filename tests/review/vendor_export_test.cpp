// A payer's vendor export, with its own columns in its own order and no type
// column, reviewed as an Excel workbook, as CSV and as tab-separated text:
// each gives the ready file and the report of the equivalent semicolon list,
// but for the lines that say how the list was read.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "report_text.h"
#include "review/review_run.h"
#include "support/plain_review.h"
#include "support/temp_dir.h"

namespace orrindale::review {
namespace {

using report_text::CrLf;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

struct Vendor {
    std::string id;
    std::string name;
    std::string address;
    std::string taxId;
    bool taxIdTypedAsNumber = false;  // in the workbook
};

const std::vector<Vendor> kVendors = {
    {"V001", "ACME SUPPLY, INC.", "1 Main St, Springfield", "12-3456780"},
    {"V002", "JOHN SMITH", "2 Oak Ave", "123-45-6788"},
    {"V003", "O'BRIEN CAFÉ", "", "98-7654320"},
    {"V004", "PLACEHOLDER CO", "4 Elm St", "111111111", true},
    {"V005", "SHORT TIN LLC", "5 Pine St", "1234567", true},
    {"V006", "ACME AGAIN", "6 Birch St", "12-3456780"},
    {"V007", "BAD TIN INC", "7 Cedar St", "12-34567AB"},
    {"V008", "TYPE FROM FORM", "8 Ash St", "12-3456789-0"},
};

std::string Quoted(const std::string& field) {
    return field.find_first_of(",\"") == std::string::npos ? field : "\"" + field + "\"";
}

std::string DelimitedExport(char separator) {
    const std::string sep(1, separator);
    std::string text = "Vendor ID" + sep + "Vendor Name" + sep + "Address" + sep + "Tax ID\r\n";
    for (const Vendor& v : kVendors) {
        text += Quoted(v.id) + sep + Quoted(v.name) + sep + Quoted(v.address) + sep +
                Quoted(v.taxId) + "\r\n";
    }
    return text;
}

void WriteWorkbookExport(const std::filesystem::path& path) {
    lxw_workbook* book = workbook_new(path.string().c_str());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Vendors");
    const char* headings[] = {"Vendor ID", "Vendor Name", "Address", "Tax ID"};
    for (lxw_col_t col = 0; col < 4; ++col) {
        worksheet_write_string(sheet, 0, col, headings[col], nullptr);
    }
    // An empty row between the headings and the records, as exports have.
    lxw_row_t row = 2;
    for (const Vendor& v : kVendors) {
        worksheet_write_string(sheet, row, 0, v.id.c_str(), nullptr);
        worksheet_write_string(sheet, row, 1, v.name.c_str(), nullptr);
        if (!v.address.empty()) {
            worksheet_write_string(sheet, row, 2, v.address.c_str(), nullptr);
        }
        if (v.taxIdTypedAsNumber) {
            worksheet_write_number(sheet, row, 3, std::stod(v.taxId), nullptr);
        } else {
            worksheet_write_string(sheet, row, 3, v.taxId.c_str(), nullptr);
        }
        ++row;
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// The semicolon list that the export stands for: the type that each TIN's
// form tells, the TIN, the name and the vendor ID as the account number.
std::string EquivalentSemicolonList() {
    std::string text;
    for (const Vendor& v : kVendors) {
        std::string type = "3";
        if (v.taxId.size() == 10 && v.taxId[2] == '-' &&
            v.taxId.find_first_not_of("0123456789-") == std::string::npos) {
            type = "1";
        } else if (v.taxId.size() == 11 && v.taxId[3] == '-' && v.taxId[6] == '-' &&
                   v.taxId.find_first_not_of("0123456789-") == std::string::npos) {
            type = "2";
        }
        text += type + ";" + v.taxId + ";" + v.name + ";" + v.id + "\r\n";
    }
    return text;
}

struct Reviewed {
    std::string readyFile;
    std::vector<std::string> header;  // the lines before the first empty one, but the date
    std::string sections;             // from the first empty line on
    std::int64_t recordsFlagged = 0;
};

Reviewed Review(const TempDir& dir, const std::string& name) {
    const Expected<ReviewOutcome> outcome = RunReview(dir / name);
    if (!outcome) {
        ADD_FAILURE() << outcome.error().message;
        return {};
    }
    Reviewed reviewed;
    reviewed.readyFile = ReadBytes(dir / "Ready for TIN Match.txt");
    reviewed.recordsFlagged = outcome->recordsFlagged;
    const std::string report = report_text::ReportAfterDate(dir / "Potential Errors.txt");
    const std::size_t headerEnd = report.find("\r\n\r\n");
    std::string header = report.substr(0, headerEnd + 2);
    for (std::size_t at = 0; at < header.size();) {
        const std::size_t end = header.find("\r\n", at);
        reviewed.header.push_back(header.substr(at, end - at));
        at = end + 2;
    }
    reviewed.sections = report.substr(headerEnd + 2);
    return reviewed;
}

TEST(VendorExport, ReadsAsTheEquivalentSemicolonListInEveryForm) {
    TempDir semicolonDir;
    WriteBytes(semicolonDir / "vendors.txt", EquivalentSemicolonList());
    const Reviewed expected = Review(semicolonDir, "vendors.txt");
    ASSERT_EQ(expected.header.size(), 1U);
    EXPECT_EQ(expected.recordsFlagged, 2);

    const std::string columnsUsed =
        "Columns used: TIN from \"Tax ID\", name from \"Vendor Name\", account number from "
        "\"Vendor ID\", no type column: each type was taken from how its TIN is written.";
    const struct {
        std::string file;
        std::string readAs;
    } forms[] = {
        {"vendors.xlsx", "Read from the Excel workbook, sheet \"Vendors\"."},
        {"vendors.csv", "Read as comma-separated values."},
        {"vendors.tsv", "Read as tab-separated values."},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.file);
        TempDir dir;
        if (form.file.ends_with(".xlsx")) {
            WriteWorkbookExport(dir / form.file);
        } else {
            WriteBytes(dir / form.file, DelimitedExport(form.file.ends_with(".csv") ? ',' : '\t'));
        }
        const Reviewed reviewed = Review(dir, form.file);
        EXPECT_EQ(reviewed.readyFile, expected.readyFile);
        EXPECT_EQ(reviewed.sections, expected.sections);
        EXPECT_EQ(reviewed.recordsFlagged, expected.recordsFlagged);
        EXPECT_EQ(reviewed.header,
                  (std::vector<std::string>{"File being reviewed: " + (dir / form.file).string(),
                                            form.readAs, columnsUsed}));
    }
}

TEST(VendorExport, AWorkbookWithHeadingsThatNameNoTinIsReadByPosition) {
    TempDir dir;
    lxw_workbook* book = workbook_new((dir / "list.xlsx").string().c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Payees");
    worksheet_write_string(sheet, 0, 0, "Kind", nullptr);
    worksheet_write_string(sheet, 0, 1, "Taxpayer Number", nullptr);
    worksheet_write_string(sheet, 0, 2, "Whom", nullptr);
    worksheet_write_number(sheet, 1, 0, 2, nullptr);
    worksheet_write_number(sheet, 1, 1, 12345678, nullptr);
    worksheet_write_string(sheet, 1, 2, "ANN LEE", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const Reviewed reviewed = Review(dir, "list.xlsx");
    EXPECT_EQ(reviewed.readyFile, CrLf({"2;012345678;ANN LEE;"}));
    EXPECT_EQ(reviewed.header,
              (std::vector<std::string>{"File being reviewed: " + (dir / "list.xlsx").string(),
                                        "Read from the Excel workbook, sheet \"Payees\".",
                                        "The first row holds column headings and was skipped."}));
}

// A workbook's size says nothing of its rows: its reading is measured in the
// bytes of its sheet's XML, from none to all, never backwards.
TEST(VendorExport, AWorkbooksReadingIsMeasuredInTheBytesOfItsSheet) {
    TempDir dir;
    lxw_workbook* book = workbook_new((dir / "list.xlsx").string().c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Payees");
    for (lxw_row_t row = 0; row < 20000; ++row) {
        worksheet_write_number(sheet, row, 0, 1, nullptr);
        worksheet_write_string(sheet, row, 1, std::to_string(100000000 + row).c_str(), nullptr);
        worksheet_write_string(sheet, row, 2, "NAME", nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    std::vector<JobProgress> reading;
    JobControl control;
    control.report = [&reading](const JobProgress& progress) {
        if (progress.phase == JobPhase::kReadingList) {
            reading.push_back(progress);
        }
    };
    ASSERT_TRUE(RunReview(dir / "list.xlsx", control).has_value());
    ASSERT_GE(reading.size(), 2U);
    const std::uint64_t total = reading.back().total;
    EXPECT_GT(total, 20000U * 20);  // the sheet's XML, far more than its rows
    for (std::size_t k = 1; k < reading.size(); ++k) {
        EXPECT_LE(reading[k].done, reading[k].total == 0 ? 0 : total);
        if (reading[k - 1].total == total) {
            EXPECT_GE(reading[k].done, reading[k - 1].done);
        }
    }
}

TEST(VendorExport, ALegacyWorkbookIsRefusedAndTheOutputsStay) {
    TempDir dir;
    WriteBytes(dir / "list.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(1000, '\0'));
    WriteBytes(dir / "Potential Errors.txt", "earlier report");
    const Expected<ReviewOutcome> outcome = RunReview(dir / "list.xls");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message,
              "Could not read \"" + (dir / "list.xls").string() +
                  "\": it is an Excel 97-2003 workbook. Save it as .xlsx or CSV and review that.");
    EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "earlier report");
}

}  // namespace
}  // namespace orrindale::review
