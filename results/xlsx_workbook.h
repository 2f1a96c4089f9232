// A one-sheet .xlsx workbook written row by row, the only place that knows the
// spreadsheet library. It keeps memory flat however many rows are written.
// Every failure comes back as an Error naming the workbook (the library may
// also complain on standard error when the disk fails it), except running out
// of memory, which throws std::bad_alloc for the job to catch at its edge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "sheet_readback.h"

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
// without Close() leaves nothing in the scratch folder, but may leave an
// unfinished workbook in `file`: give it a temporary file that the caller
// throws away unless Close() succeeds.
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
    // zero). `row` and `column` count from 0, and cells must come in order:
    // rows top to bottom, and within a row left to right; a cell before the
    // one last written can no longer be written. `text` must be valid UTF-8
    // without control characters other than tab (one is refused) and at most
    // 32,767 characters long; it is shown exactly as given. Empty text leaves
    // the cell blank.
    Status WriteText(std::uint32_t row, std::uint16_t column, std::string_view text,
                     XlsxStyle style = {});

    // Sets a column's width in characters of the default font.
    Status SetColumnWidth(std::uint16_t column, double width);

    // Keeps the first row in view while the rows below it scroll.
    void FreezeTopRow();

    // Writes the complete workbook to `file`, then reads its sheet back to
    // check that all of it got to the disk (the library ignores failed writes
    // to its scratch files, so a full disk could give a cut-short sheet).
    // Fails with kCannotWrite, naming `shownAs`; `file` is then incomplete and
    // the caller throws it away. The workbook is finished either way.
    Status Close();

private:
    XlsxWorkbook(lxw_workbook* workbook, lxw_worksheet* sheet, XlsxWorkbookOptions options);
    Error Failure(std::string_view reason) const;
    // Lets the library write the workbook to `file` to free what it holds:
    // it has no documented way to drop an unfinished workbook.
    void Discard() noexcept;

    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    XlsxWorkbookOptions m_options;
    SheetTally m_written;        // what the sheet must hold when read back
    std::uint16_t m_column = 0;  // of the cell last written, in row m_written.lastRowNumber
    std::string m_scratch;       // WriteText's copy of the text as given to the library
};

}  // namespace orrindale::results
