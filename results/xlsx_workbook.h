// An .xlsx workbook written sheet by sheet and row by row, the only place that
// knows the spreadsheet library. It keeps memory flat however many rows are
// written. Every failure comes back as an Error naming the workbook (the
// library may also complain on standard error when the disk fails it), except
// running out of memory, which throws std::bad_alloc for the job to catch at
// its edge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/error.h"
#include "sheet_readback.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
struct lxw_chart;

namespace orrindale::results {

// Colours as plain RGB, 0xRRGGBB.
using Rgb = std::uint32_t;

struct CellStyle {
    bool bold = false;
    std::optional<Rgb> fontColor;  // the default font colour when empty
    std::optional<Rgb> fillColor;  // a solid fill of this colour; no fill when empty
    std::string numberFormat;      // how numbers show, as in "0.0%"; "" for General
    bool wrap = false;             // long text wrapped onto more lines
    bool alignTop = false;  // at the top of a row taller than the text; at its foot otherwise
};

// A block of cells on one sheet, rows and columns counted from 0, both ends in.
struct CellRange {
    std::uint32_t firstRow = 0;
    std::uint16_t firstColumn = 0;
    std::uint32_t lastRow = 0;
    std::uint16_t lastColumn = 0;
};

// How a sheet prints.
struct PrintLayout {
    bool landscape = false;
    bool letterPaper = false;           // US Letter; the printer's own paper otherwise
    std::uint16_t pagesWide = 0;        // shrunk to fit this many pages across; 0 not shrunk
    std::uint16_t pagesTall = 0;        // and this many down; 0 as many as the rows take
    std::uint32_t repeatedTopRows = 0;  // rows at the top printed again on every page
    // The page's header and footer, in the spreadsheet's codes ("&C&F" is the
    // file's name, centred; "&P" the page's number, "&N" the pages'); "" none.
    std::string header;
    std::string footer;
};

// A column chart of one series, drawn from cells of the sheet it is put on.
struct ColumnChart {
    std::string title;
    CellRange labels;                // one column of texts, below the columns
    CellRange values;                // one column of numbers, as many as labels
    std::vector<Rgb> fillColors;     // one per value, for the column; empty: the default colour
    std::int32_t labelRotation = 0;  // of the labels, in degrees from -90 to 90
    double labelPoints = 0;          // the labels' font size; 0 for the default
    bool valuesOnColumns = false;    // each column's value written above it
    std::string valueFormat;         // of those values and the value axis, "#,##0"; "" General
    double widthScale = 1;           // of the default size, 480 by 288 pixels
    double heightScale = 1;
    std::uint32_t row = 0;  // of the cell where the chart's top left corner sits
    std::uint16_t column = 0;
};

// A style made by one workbook, for its cells only. A default-made style is the
// workbook's default cell format.
class XlsxStyle {
public:
    XlsxStyle() = default;

private:
    friend class XlsxWorkbook;
    explicit XlsxStyle(lxw_format* format) : m_format(format) {}
    lxw_format* m_format = nullptr;
};

// What the packing of a workbook (Close) tells its caller, and asks of it.
// Either part may be left empty.
struct PackWatch {
    // Told about every 50 ms how many bytes of the workbook's file are
    // packed, of about how many there will be: a guess from the cells
    // written, never 0, which the file may pass.
    std::function<void(std::uint64_t packed, std::uint64_t expected)> progress;
    // Asked as often whether to go on; false gives the workbook up.
    std::function<bool()> goOn;
    // Told once the file is packed, as its reading back begins, and then
    // as the reading goes, how many bytes of the parts are inflated of how
    // many they hold. goOn is asked as often.
    std::function<void()> packed;
    std::function<void(std::uint64_t done, std::uint64_t total)> checking;
};

struct XlsxWorkbookOptions {
    std::filesystem::path file;           // where the .xlsx is written, on Close()
    std::filesystem::path scratchFolder;  // an existing, writable folder for the row data
    std::filesystem::path shownAs;        // the workbook's name in error messages
    std::string sheetName;                // the first worksheet's name
};

// Movable, not copyable; the destructor never throws. A workbook that goes away
// without Close() leaves nothing in the scratch folder, but may leave an
// unfinished workbook in `file`: give it a temporary file that the caller
// throws away unless Close() succeeds.
//
// Cells and settings go to the current sheet, the one added last. The first
// sheet is the one a spreadsheet program shows on opening the workbook.
class XlsxWorkbook {
public:
    // Starts the workbook and its first worksheet. Fails with kCannotWrite
    // when the scratch folder is missing or no scratch file can be made in it.
    static Expected<XlsxWorkbook> Create(const XlsxWorkbookOptions& options);

    XlsxWorkbook(XlsxWorkbook&& other) noexcept;
    XlsxWorkbook& operator=(XlsxWorkbook&& other) noexcept;
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
    ~XlsxWorkbook();

    // Makes a style for later cells. Call before the first WriteText.
    Expected<XlsxStyle> AddStyle(const CellStyle& style);

    // Adds a worksheet named `name` after the others and makes it the current
    // sheet; the sheets before it can no longer be written or changed. Fails
    // with kCannotWrite when no scratch file can be made for it.
    Status StartSheet(std::string_view name);

    // Writes `text` as a text cell (never a number, so "012345678" keeps its
    // zero). `row` and `column` count from 0, and cells must come in order:
    // rows top to bottom, and within a row left to right; a cell before the
    // one last written can no longer be written. `text` must be valid UTF-8
    // without control characters other than tab (one is refused) and at most
    // 32,767 characters long; it is shown exactly as given. Empty text leaves
    // the cell blank.
    Status WriteText(std::uint32_t row, std::uint16_t column, std::string_view text,
                     XlsxStyle style = {});

    // Writes `value` as a number cell, shown in the style's number format.
    // Cells come in the order WriteText describes.
    Status WriteNumber(std::uint32_t row, std::uint16_t column, double value, XlsxStyle style = {});

    // Sets the height of row `row` in points, before any of its cells is
    // written: rows come in the order WriteText describes.
    Status SetRowHeight(std::uint32_t row, double points);

    // Sets a column's width in characters of the default font.
    Status SetColumnWidth(std::uint16_t column, double width);

    // Keeps the first row in view while the rows below it scroll.
    void FreezeTopRow();

    // Puts filter buttons on the first row of `range` that filter the rows
    // below it.
    Status SetAutoFilter(const CellRange& range);

    Status SetPrintLayout(const PrintLayout& layout);

    // Puts `chart` on the current sheet.
    Status AddColumnChart(const ColumnChart& chart);

    // Writes the complete workbook to `file`, telling `watch` how far the
    // packing has come, then reads its sheets back to check that all of them
    // got to the disk (the library ignores failed writes to its scratch
    // files, so a full disk could give a cut-short sheet). Fails with
    // kCannotWrite, naming `shownAs`; `file` is then incomplete and the
    // caller throws it away. When `watch` gives the workbook up, fails at once
    // with kStopped while the library, which has no way to be stopped, goes
    // on packing: the workbook is finished only when the object goes (or is
    // handed on, FinishOutOfSight), and `file` is to be thrown away after.
    // Otherwise the workbook is finished either way.
    Status Close(const PackWatch& watch = {});

private:
    XlsxWorkbook(lxw_workbook* workbook, lxw_worksheet* sheet, XlsxWorkbookOptions options);
    Error Failure(std::string_view reason, const std::error_code& cause = {}) const;
    // True when a cell at `row` and `column` comes after the last one written
    // on the current sheet.
    bool ComesInOrder(std::uint32_t row, std::uint16_t column) const;
    // Counts a cell written for the read-back.
    void Count(std::uint32_t row, std::uint16_t column);
    Error CellRefused(std::uint32_t row, std::string_view reason) const;
    // Lets the library write the workbook to `file` to free what it holds
    // (it has no documented way to drop an unfinished workbook), or waits for
    // the packing that Close began.
    void Discard() noexcept;
    // Packs the workbook on a thread of its own, so that `watch` can follow
    // it and give it up.
    Status Pack(const PackWatch& watch);
    // How large the packed file will be, from what the sheets hold.
    std::uint64_t ExpectedPackedBytes() const;
    // Counts the XML of a cell at `row` and `column` holding `value`, for
    // the guess of the packed size; before the cell is counted for the
    // read-back.
    void GuessXml(std::uint32_t row, std::uint16_t column, std::string_view value, bool styled,
                  bool text);

    // The formats of a chart's columns, which the library is handed by
    // address: they are kept until the workbook is written.
    struct ChartFormats;

    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;  // the current sheet
    XlsxWorkbookOptions m_options;
    std::vector<SheetTally> m_written;  // what each sheet must hold when read back
    std::string m_sheetName;            // of the current sheet
    std::uint16_t m_column = 0;         // of the cell last written, in the current sheet's last row
    std::string m_scratch;              // WriteText's copy of the text as given to the library
    std::vector<std::unique_ptr<ChartFormats>> m_chartFormats;
    // The packing that Close began: the library's error and errno.
    std::future<std::pair<int, int>> m_packing;
    // Each sheet's XML as the library writes it, counted, and its first part
    // kept to deflate: the packed size is guessed from them.
    struct XmlGuess {
        std::uint64_t bytes = 0;
        std::string sample;
    };
    std::vector<XmlGuess> m_xmlGuesses;
};

}  // namespace orrindale::results
