// Lists kept in Excel workbooks (.xlsx, .xlsm): what kind of file a list is,
// and the first sheet of a workbook read row by row, its XML streamed so that
// only the shared strings and one row are held at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace orrindale {

enum class ListFileKind {
    kText,              // anything else: read as a text list
    kWorkbook,          // a zip package holding xl/workbook.xml
    kOtherZip,          // a zip package that is no workbook
    kDamagedZip,        // starts as a zip package, but its directory can't be read
    kLegacyWorkbook,    // an OLE2 compound file: an Excel 97-2003 workbook
    kEncryptedWorkbook  // an OLE2 compound file holding an encrypted workbook
};

// Tells the kind of the file at `path` from its content, not its name. What
// is not a regular file (a folder, a pipe, a missing file) is kText, for the
// text reader to read or report. Fails with kCannotRead when the file can't
// be opened or read.
Expected<ListFileKind> SniffListFile(const std::filesystem::path& path);

// The error for a list of `kind` that is no workbook to read (kOtherZip,
// kDamagedZip, kLegacyWorkbook, kEncryptedWorkbook): kCannotRead, saying what
// the file is and what to do.
Error UnreadableListError(const std::filesystem::path& path, ListFileKind kind);

// Receives one row of the sheet: its cells from column A on, an empty string
// for each cell the row lacks. Rows without a non-empty cell are not passed.
// Returns false to stop the reading.
using WorkbookRowSink = std::function<bool(std::span<std::string> cells)>;

// Told, as the sheet is read, how many bytes of its XML are read of how many
// it holds (as the workbook's directory records them).
using SheetProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Reads the first sheet, in the workbook's order, of the workbook at `path`,
// passing each row to `row` and giving the sheet's name; `progress`, when
// given, hears how far the reading has come. A cell holds its text
// as Excel shows it in a General cell: shared and inline strings as they
// stand, a formula as its cached value, a number without an exponent or a
// ".0" when it is integral, TRUE or FALSE, an error value as its text (#N/A).
// Fails with kCannotRead for a workbook that is encrypted or damaged (a part
// missing, not inflating to its recorded CRC-32, or not well-formed XML), or
// that holds no sheet, saying what was wrong.
Expected<std::string> ReadFirstSheet(const std::filesystem::path& path, const WorkbookRowSink& row,
                                     const SheetProgress& progress = {});

}  // namespace orrindale
