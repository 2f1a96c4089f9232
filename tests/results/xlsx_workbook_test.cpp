// The workbook type over the spreadsheet library: styles, text as shown, a
// frozen top row, later sheets with numbers, filters, print settings and
// charts, the order of cells, and what an unfinished workbook leaves behind.
#include "xlsx_workbook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "workbook_reader.h"

namespace orrindale::results {
namespace {

using test_support::ReadPackagePart;
using test_support::ReadWorkbook;
using test_support::SeenChart;
using test_support::SeenPrint;
using test_support::SeenSheet;
using test_support::SeenWorkbook;
using test_support::TempDir;
using test_support::XmlElement;

XlsxWorkbookOptions OptionsIn(const TempDir& dir, const std::string& name = "book.xlsx") {
    return {dir / name, dir.path(), dir / "Shown.xlsx", "Sheet"};
}

TEST(XlsxWorkbook, StylesAndTextReadBackAsWritten) {
    TempDir dir;
    Expected<XlsxWorkbook> book = XlsxWorkbook::Create(OptionsIn(dir));
    ASSERT_TRUE(book) << book.error().message;
    const Expected<XlsxStyle> black = book->AddStyle({false, 0x000000, 0x0000FF, "", false});
    const Expected<XlsxStyle> bold = book->AddStyle({true, std::nullopt, std::nullopt, "", false});
    ASSERT_TRUE(black && bold);

    // "_xHHHH_" is how the format writes a character XML can't carry, so a
    // text that holds it literally must come back literally, also where that
    // makes it too long for the library and it has to be cut.
    std::string escapes;
    while (escapes.size() + 7 <= 32767) {
        escapes += "_x0041_";
    }
    ASSERT_TRUE(book->WriteText(0, 0, "_x0041_ _X0041_ _x004_", *black));
    ASSERT_TRUE(book->WriteText(0, 1, "0012", *bold));
    ASSERT_TRUE(book->WriteText(1, 0, escapes));
    ASSERT_TRUE(book->SetColumnWidth(0, 20));
    ASSERT_TRUE(book->Close());

    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenWorkbook seen = ReadWorkbook(dir / "book.xlsx");
    ASSERT_EQ(seen.error, "");
    EXPECT_EQ(seen.sheetNames, std::vector<std::string>{"Sheet"});
    EXPECT_EQ(seen.columnWidths, (std::map<std::string, double>{{"A", 20}}));
    EXPECT_EQ(seen.At(1, 1).text, "_x0041_ _X0041_ _x004_");
    EXPECT_EQ(seen.At(1, 1).fontColor, "FF000000");
    EXPECT_EQ(seen.At(1, 1).fillColor, "FF0000FF");
    EXPECT_EQ(seen.At(1, 2).text, "0012");
    EXPECT_EQ(seen.At(1, 2).type, "s");
    EXPECT_TRUE(seen.At(1, 2).bold);
    const std::string cut = seen.At(2, 1).text;
    EXPECT_GT(cut.size(), 17000U);
    EXPECT_EQ(cut, escapes.substr(0, cut.size()));
}

TEST(XlsxWorkbook, FrozenTopRowPassesTheReadBack) {
    TempDir dir;
    Expected<XlsxWorkbook> book = XlsxWorkbook::Create(OptionsIn(dir));
    ASSERT_TRUE(book);
    book->FreezeTopRow();
    ASSERT_TRUE(book->WriteText(0, 0, "HEADER"));
    for (std::uint32_t row = 1; row <= 3; ++row) {
        ASSERT_TRUE(book->WriteText(row, 0, "A & <B> \"" + std::to_string(row) + "\""));
    }
    ASSERT_TRUE(book->SetColumnWidth(0, 30));
    ASSERT_TRUE(book->Close());

    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenWorkbook seen = ReadWorkbook(dir / "book.xlsx");
    ASSERT_EQ(seen.error, "");
    EXPECT_EQ(seen.freezePanes, "A2");
    EXPECT_EQ(seen.lastRow, 4);
    EXPECT_EQ(seen.At(4, 1).text, "A & <B> \"3\"");
}

TEST(XlsxWorkbook, LaterSheetsTakeNumbersAndChartsAndTheFirstStaysInFront) {
    TempDir dir;
    Expected<XlsxWorkbook> book = XlsxWorkbook::Create(OptionsIn(dir));
    ASSERT_TRUE(book);
    const Expected<XlsxStyle> percent =
        book->AddStyle({false, std::nullopt, std::nullopt, "0.0%", false});
    ASSERT_TRUE(percent);
    ASSERT_TRUE(book->WriteText(0, 0, "HEADER"));
    ASSERT_TRUE(book->WriteText(1, 0, "row"));
    ASSERT_TRUE(book->SetAutoFilter({0, 0, 1, 0}));
    ASSERT_TRUE(book->SetPrintLayout({.landscape = true,
                                      .letterPaper = true,
                                      .pagesWide = 1,
                                      .pagesTall = 0,
                                      .repeatedTopRows = 1,
                                      .header = "&C&F",
                                      .footer = "&CPage &P of &N"}));

    // A new sheet starts again at its first row.
    ASSERT_TRUE(book->StartSheet("Second"));
    ASSERT_TRUE(book->WriteText(0, 0, "LABEL"));
    ASSERT_TRUE(book->WriteNumber(0, 1, 42));
    const Status early = book->WriteNumber(0, 0, 1);
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().code, ErrorCode::kCannotWrite);
    ASSERT_TRUE(book->WriteText(1, 0, "OTHER"));
    ASSERT_TRUE(book->WriteNumber(1, 1, 0.125, *percent));
    ASSERT_TRUE(book->AddColumnChart({
        .title = "Chart",
        .labels = {0, 0, 1, 0},
        .values = {0, 1, 1, 1},
        .fillColors = {0x00FF00, 0x000000},
        .valuesOnColumns = true,
        .valueFormat = "#,##0",
        .row = 3,
        .column = 2,
    }));
    // The refused number left no trace that the read-back would trip on.
    ASSERT_TRUE(book->Close());

    // Paper, header and footer as the sheet's own XML holds them; the second
    // sheet prints as a spreadsheet program would by default.
    const std::string first = ReadPackagePart(dir / "book.xlsx", "xl/worksheets/sheet1.xml");
    EXPECT_EQ(XmlElement(first, "pageSetup"),
              "<pageSetup paperSize=\"1\" fitToHeight=\"0\" orientation=\"landscape\"/>");
    EXPECT_EQ(XmlElement(first, "headerFooter"),
              "<headerFooter><oddHeader>&amp;C&amp;F</oddHeader><oddFooter>&amp;CPage &amp;P of "
              "&amp;N</oddFooter></headerFooter>");
    const std::string plain = ReadPackagePart(dir / "book.xlsx", "xl/worksheets/sheet2.xml");
    EXPECT_EQ(XmlElement(plain, "pageSetup"), "");
    EXPECT_EQ(XmlElement(plain, "headerFooter"), "");
    // The chart's values and its value axis show thousands separators.
    const std::string chart = ReadPackagePart(dir / "book.xlsx", "xl/charts/chart1.xml");
    EXPECT_NE(chart.find("<c:dLbls><c:numFmt formatCode=\"#,##0\""), std::string::npos) << chart;
    EXPECT_NE(chart.find("<c:valAx><c:axId val=\"50010002\"/><c:scaling><c:orientation "
                         "val=\"minMax\"/></c:scaling><c:axPos val=\"l\"/><c:majorGridlines/>"
                         "<c:numFmt formatCode=\"#,##0\""),
              std::string::npos)
        << chart;

    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenWorkbook seen = ReadWorkbook(dir / "book.xlsx");
    ASSERT_EQ(seen.error, "");
    EXPECT_EQ(seen.sheetNames, (std::vector<std::string>{"Sheet", "Second"}));
    EXPECT_EQ(seen.activeSheet, "Sheet");
    EXPECT_EQ(seen.autoFilter, "A1:A2");
    EXPECT_EQ(seen.print, (SeenPrint{.orientation = "landscape",
                                     .fitToPage = true,
                                     .pagesWide = 1,
                                     .pagesTall = 0,
                                     .titleRows = "$1:$1"}));
    const SeenSheet second = seen.Sheet("Second");
    EXPECT_EQ(second.cells.size(), 4U);
    EXPECT_EQ(second.At(1, 2).type, "n");
    EXPECT_EQ(second.At(1, 2).text, "42");
    EXPECT_EQ(second.At(1, 2).numberFormat, "General");
    EXPECT_EQ(second.At(2, 2).text, "0.125");
    EXPECT_EQ(second.At(2, 2).numberFormat, "0.0%");
    EXPECT_EQ(second.autoFilter, "");
    EXPECT_EQ(second.print, SeenPrint{});
    EXPECT_EQ(second.charts, (std::vector<SeenChart>{{
                                 .kind = "bar:col",
                                 .corner = "C4",
                                 .title = "Chart",
                                 .labels = "Second!$A$1:$A$2",
                                 .values = "Second!$B$1:$B$2",
                                 .colors = {"00FF00", "000000"},
                             }}));
}

TEST(XlsxWorkbook, CellsComeInOrderAndHoldNoControlCharacters) {
    TempDir dir;
    Expected<XlsxWorkbook> book = XlsxWorkbook::Create(OptionsIn(dir));
    ASSERT_TRUE(book);
    const struct {
        std::uint32_t row;
        std::uint16_t column;
        std::string text;
        bool taken;
    } cells[] = {
        {5, 1, "first", true},
        {3, 0, "an earlier row", false},
        {5, 1, "the same cell again", false},
        {5, 0, "left of the last cell", false},
        {5, 2, "A\tB", true},
        {5, 3,
         "A\x01"
         "B",
         false},
        {5, 3, "A\nB", false},
        {6, 0, "", true},  // nothing is written
        {6, 0, "next row", true},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + ": " + c.text);
        const Status written = book->WriteText(c.row, c.column, c.text);
        ASSERT_EQ(static_cast<bool>(written), c.taken);
        if (!written) {
            EXPECT_EQ(written.error().code, ErrorCode::kCannotWrite);
            EXPECT_NE(written.error().message.find("Shown.xlsx\": the cell in row " +
                                                   std::to_string(c.row + 1)),
                      std::string::npos)
                << written.error().message;
        }
    }
    // What was refused left no trace that the read-back would trip on.
    ASSERT_TRUE(book->Close());
    ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER();
    const SeenWorkbook seen = ReadWorkbook(dir / "book.xlsx");
    ASSERT_EQ(seen.error, "");
    EXPECT_EQ(seen.cells.size(), 3U);
    EXPECT_EQ(seen.At(6, 2).text, "first");
    EXPECT_EQ(seen.At(6, 3).text, "A\tB");
    EXPECT_EQ(seen.At(7, 1).text, "next row");
}

TEST(XlsxWorkbook, UnfinishedWorkbookLeavesNoWorkingFiles) {
    TempDir dir;
    ::testing::internal::CaptureStderr();
    const Expected<XlsxWorkbook> noScratch =
        XlsxWorkbook::Create({dir / "book.xlsx", dir / "missing", dir / "Shown.xlsx", "Sheet"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(noScratch);
    EXPECT_EQ(noScratch.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(noScratch.error().message.find("Shown.xlsx"), std::string::npos);

    {
        Expected<XlsxWorkbook> first = XlsxWorkbook::Create(OptionsIn(dir, "first.xlsx"));
        Expected<XlsxWorkbook> second = XlsxWorkbook::Create(OptionsIn(dir, "second.xlsx"));
        ASSERT_TRUE(first && second);
        for (std::uint32_t row = 0; row < 1000; ++row) {
            ASSERT_TRUE(first->WriteText(row, 0, "a row that goes to the scratch file"));
        }
        *second = std::move(*first);  // drops the second workbook unfinished
        XlsxWorkbook moved(std::move(*second));
    }
#ifdef _WIN32
    // libxlsxwriter 1.1.4 never closes the scratch file of a sheet that got
    // no cell; POSIX has already unlinked it, Windows deletes it only when the
    // process ends.
    GTEST_SKIP() << "libxlsxwriter keeps an empty sheet's scratch file until the process ends";
#endif
    // Each went into its own file, for the caller to throw away; no scratch
    // file is left.
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"first.xlsx", "second.xlsx"}));
}

}  // namespace
}  // namespace orrindale::results
