// A one-sheet .xlsx workbook written row by row, the only place that knows the
// spreadsheet library. It keeps memory flat however many rows are written, and
// it never prints: every failure comes back as an Error naming the workbook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace orrindale::results {

// Colours as plain RGB, 0xRRGGBB.
using Rgb = std::uint32_t;

struct CellStyle {
    bool bold = false;
    std::optional<Rgb> fontColor;  // the default font colour when empty
    std::optional<Rgb> fillColor;  // a solid fill of this colour; no fill when empty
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

struct XlsxWorkbookOptions {
    std::filesystem::path file;           // where the .xlsx is written, on Close()
    std::filesystem::path scratchFolder;  // an existing, writable folder for the row data
    std::filesystem::path shownAs;        // the workbook's name in error messages
    std::string sheetName;                // the one worksheet's name
};

// Movable, not copyable; the destructor never throws. A workbook that goes away
// without a successful Close() writes nothing to `file` and leaves nothing in
// the scratch folder.
class XlsxWorkbook {
public:
    // Starts the workbook and its worksheet. Fails with kCannotWrite when the
    // scratch folder is missing or no scratch file can be made in it.
    static Expected<XlsxWorkbook> Create(const XlsxWorkbookOptions& options);

    XlsxWorkbook(XlsxWorkbook&& other) noexcept;
    XlsxWorkbook& operator=(XlsxWorkbook&& other) noexcept;
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
    ~XlsxWorkbook();

    // Makes a style for later cells. Call before the first WriteText.
    Expected<XlsxStyle> AddStyle(const CellStyle& style);

    // Writes `text` as a text cell (never a number, so "012345678" keeps its
    // zero). `row` and `column` count from 0, and rows must come in order: a
    // row before the one last written can no longer be written. `text` must be
    // valid UTF-8 without control characters other than tab and at most
    // 32,767 characters long; it is shown exactly as given. Empty text leaves
    // the cell blank.
    Status WriteText(std::uint32_t row, std::uint16_t column, std::string_view text,
                     XlsxStyle style = {});

    // Sets a column's width in characters of the default font.
    Status SetColumnWidth(std::uint16_t column, double width);

    // Writes the complete workbook to `file` and checks that all of it got to
    // the disk (the library itself ignores failed writes to its scratch files,
    // so a full disk would otherwise give a cut-short sheet). Fails with
    // kCannotWrite, naming `shownAs`; `file` is then incomplete and the caller
    // throws it away. The workbook is finished either way.
    Status Close();

private:
    // What decides the bytes the library writes around the rows of the sheet:
    // the extent of its cells and its column widths.
    struct SheetShape {
        bool hasCells = false;
        std::uint32_t firstRow = 0;
        std::uint32_t lastRow = 0;
        std::uint16_t firstColumn = 0;
        std::uint16_t lastColumn = 0;
        std::vector<std::pair<std::uint16_t, double>> widths;
    };

    XlsxWorkbook(lxw_workbook* workbook, lxw_worksheet* sheet, XlsxWorkbookOptions options);
    Error Failure(std::string_view reason) const;
    // The bytes the library writes around the rows of a sheet of `shape`,
    // measured on a small workbook of the same shape in the scratch folder.
    static Expected<std::uintmax_t> MeasureSheetFrame(const XlsxWorkbookOptions& options,
                                                      const SheetShape& shape);
    // Writes out the last row and gives the size of all rows in the scratch file.
    Expected<std::uintmax_t> FlushRows();
    // Packs the workbook into `file` and gives the size of the packed sheet.
    Expected<std::uintmax_t> Pack();
    void Discard() noexcept;

    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    XlsxWorkbookOptions m_options;
    SheetShape m_shape;
    std::string m_scratch;  // WriteText's copy of the text as given to the library
};

}  // namespace orrindale::results
