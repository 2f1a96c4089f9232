// Reads a written workbook back through a real spreadsheet reader (openpyxl),
// so that tests check what a user sees rather than what we meant to write.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrindale::test_support {

struct SeenCell {
    std::string text;  // a number as Python writes it: "3", "0.25"
    std::string type;  // "s" for a text cell, "n" for a number
    bool bold = false;
    std::string fontColor;     // "FFFFFFFF", or "theme:1" for the default font colour
    std::string fill;          // "solid", or "" without a fill
    std::string fillColor;     // "FF00FF00", or "" without a fill
    std::string numberFormat;  // "General", "0.0%"

    bool operator==(const SeenCell&) const = default;
};

struct SeenPrint {
    std::string orientation;  // "landscape", "portrait", or "" when not set
    bool fitToPage = false;   // shrunk to the pages below
    int pagesWide = 1;        // 0: as many as it takes
    int pagesTall = 1;
    std::string titleRows;  // rows printed on every page, "1:1"; "" for none

    bool operator==(const SeenPrint&) const = default;
};

struct SeenChart {
    std::string kind;    // "bar:col" for a column chart
    std::string corner;  // the cell under its top left corner, "E1"
    std::string title;
    std::string labels;  // the series' ranges, "Summary!$A$2:$A$10"
    std::string values;
    std::vector<std::string> colors;  // of each column, "00FF00"; empty for the default

    bool operator==(const SeenChart&) const = default;
};

struct SeenSheet {
    std::string name;
    std::map<std::string, double> columnWidths;  // by letter, in characters, when set
    int lastRow = 0;                             // the last row that holds a cell, from 1
    std::string freezePanes;                     // "A2" below a frozen top row; "" unfrozen
    std::string autoFilter;                      // "A1:D12"; "" without a filter
    SeenPrint print;
    std::vector<SeenChart> charts;
    std::map<std::pair<int, int>, SeenCell> cells;  // by (row, column), both from 1

    // The texts of columns A to D in `row` (from 1); "" for a cell that isn't there.
    std::array<std::string, 4> Texts(int row) const;
    // The cell at `row` and `column` (both from 1); an empty cell when none is there.
    SeenCell At(int row, int column) const;
};

// The first sheet, the one most tests look at, is the book's own SeenSheet;
// `sheets` holds every sheet, the first one again included.
struct SeenWorkbook : SeenSheet {
    std::string error;  // the reader's complaint when it could not open the file; "" when it could
    std::vector<std::string> sheetNames;
    std::string activeSheet;  // the one shown on opening
    std::vector<SeenSheet> sheets;

    // The sheet named `sheetName`; an empty one when there is none.
    SeenSheet Sheet(const std::string& sheetName) const;
};

// False in a build whose tests can't start the reader: a Windows build run
// under Wine, which can't start the host's Python, unless a host-side reader
// answers through ORRINDALE_WORKBOOK_SPOOL (scripts/build-windows.sh runs one).
// ReadWorkbook then returns a book whose error says so.
bool CanReadWorkbooks();

SeenWorkbook ReadWorkbook(const std::filesystem::path& file);

// The XML of the part `entry` of the package at `file` (the fourth sheet is
// "xl/worksheets/sheet4.xml"), as the workbook itself holds it; "" when it
// can't be read. What a spreadsheet program prints is read from there.
std::string ReadPackagePart(const std::filesystem::path& file, std::string_view entry);

// The first element named `name` in `xml`, from its "<" to the end of its
// start tag when it is empty ("<pageSetup .../>") or of its end tag; "" when
// there is none.
std::string XmlElement(std::string_view xml, std::string_view name);

}  // namespace orrindale::test_support

// Skips the rest of a test (whatever it checked so far stands) when the
// written workbooks can't be read back in this build.
#define ORRINDALE_SKIP_WITHOUT_WORKBOOK_READER()                                           \
    do {                                                                                   \
        if (!::orrindale::test_support::CanReadWorkbooks()) {                              \
            GTEST_SKIP() << "this build can't read workbooks back (no openpyxl to start)"; \
        }                                                                                  \
    } while (false)
