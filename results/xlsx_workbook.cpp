// The workbook over libxlsxwriter in its constant-memory mode: each row goes to
// a scratch file as soon as the next one starts, and Close() packs the scratch
// data and the workbook's other parts into the .xlsx file.
#include "xlsx_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/file_error.h"

namespace orrindale::results {
namespace {

// libxlsxwriter refuses a string of more code points than this.
constexpr std::size_t kLibraryMaxCodePoints = 32767;

// Room the packing needs beyond the row data that is already on the disk: the
// sheet is assembled from the rows in a second scratch file, and the zip takes
// a fraction of that (a tenth for typical rows; a quarter is allowed), plus the
// workbook's other parts.
std::uintmax_t SpaceToPack(std::uintmax_t rowBytes) {
    constexpr std::uintmax_t kOtherParts = 256 * 1024;
    return rowBytes + rowBytes / 4 + kOtherParts;
}

// The package entry that holds the one worksheet.
constexpr std::string_view kSheetEntry = "xl/worksheets/sheet1.xml";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True when `text` at `at` reads "_xHHHH_", which a spreadsheet program shows as
// the character U+HHHH rather than as these seven characters.
bool IsEscapeLike(std::string_view text, std::size_t at) {
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
        return false;
    }
    return IsHexDigit(text[at + 2]) && IsHexDigit(text[at + 3]) && IsHexDigit(text[at + 4]) &&
           IsHexDigit(text[at + 5]);
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// `text` as the library must be given it so that it shows as `text`: the
// underscore of every "_xHHHH_" written as the escape "_x005F_". Cut, on a
// character boundary, where the library's limit on code points would be passed.
void EscapeCellText(std::string_view text, std::string& escaped) {
    static constexpr std::string_view kUnderscore = "_x005F";
    // Code points never outnumber bytes.
    if (text.size() <= kLibraryMaxCodePoints && text.find("_x") == std::string_view::npos) {
        escaped.assign(text);
        return;
    }
    escaped.clear();
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (IsEscapeLike(text, i)) {
            if (codePoints + kUnderscore.size() + 1 > kLibraryMaxCodePoints) {
                return;
            }
            escaped += kUnderscore;
            codePoints += kUnderscore.size();
        }
        std::size_t end = i + 1;
        while (end < text.size() && IsContinuation(text[end])) {
            ++end;
        }
        if (++codePoints > kLibraryMaxCodePoints) {
            return;
        }
        escaped.append(text.substr(i, end - i));
        i = end;
    }
}

// libxlsxwriter takes 0 for "no colour", so black has a value of its own.
lxw_color_t LibraryColor(Rgb color) {
    return color == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : color;
}

std::string LibraryReason(lxw_error error, int savedErrno) {
    switch (error) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
            // These come from a failed system call, which errno names.
            if (savedErrno != 0) {
                return SystemReason(savedErrno);
            }
            break;
        default:
            break;
    }
    std::string reason = lxw_strerror(error);
    if (!reason.empty() && reason.back() == '.') {
        reason.pop_back();
    }
    return "the spreadsheet library reported \"" + reason + "\"";
}

std::uint32_t ReadLittleEndian(const char* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t k = count; k > 0; --k) {
        value = (value << 8) | static_cast<unsigned char>(bytes[k - 1]);
    }
    return value;
}

struct PackageEntry {
    std::string name;
    std::uint32_t size = 0;  // uncompressed
};

// The entries of the zip package at `file`, read from its central directory;
// nullopt when the package is cut short or malformed.
std::optional<std::vector<PackageEntry>> ReadPackageDirectory(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    constexpr std::streamoff kEndRecordSize = 22;  // libxlsxwriter writes no zip comment
    in.seekg(-kEndRecordSize, std::ios::end);
    std::array<char, kEndRecordSize> end{};
    if (!in.read(end.data(), end.size()) || ReadLittleEndian(end.data(), 4) != 0x06054b50) {
        return std::nullopt;
    }
    const std::uint32_t entryCount = ReadLittleEndian(end.data() + 10, 2);
    const std::uint32_t directorySize = ReadLittleEndian(end.data() + 12, 4);
    const std::uint32_t directoryOffset = ReadLittleEndian(end.data() + 16, 4);
    std::string directory(directorySize, '\0');
    in.seekg(directoryOffset);
    if (!in.read(directory.data(), static_cast<std::streamsize>(directory.size()))) {
        return std::nullopt;
    }

    constexpr std::size_t kHeaderSize = 46;
    std::vector<PackageEntry> entries;
    std::size_t at = 0;
    for (std::uint32_t k = 0; k < entryCount; ++k) {
        if (directory.size() - at < kHeaderSize ||
            ReadLittleEndian(directory.data() + at, 4) != 0x02014b50) {
            return std::nullopt;
        }
        const char* header = directory.data() + at;
        const std::size_t nameLength = ReadLittleEndian(header + 28, 2);
        const std::size_t extraLength =
            ReadLittleEndian(header + 30, 2) + ReadLittleEndian(header + 32, 2);
        if (directory.size() - at - kHeaderSize < nameLength + extraLength) {
            return std::nullopt;
        }
        entries.push_back(
            {directory.substr(at + kHeaderSize, nameLength), ReadLittleEndian(header + 24, 4)});
        at += kHeaderSize + nameLength + extraLength;
    }
    return entries;
}

// The size of the sheet in the zip package at `file`; nullopt when the package
// is cut short, lacks the sheet or has an empty part.
std::optional<std::uintmax_t> PackedSheetSize(const std::filesystem::path& file) {
    const std::optional<std::vector<PackageEntry>> entries = ReadPackageDirectory(file);
    if (!entries) {
        return std::nullopt;
    }
    std::optional<std::uintmax_t> sheetSize;
    for (const PackageEntry& entry : *entries) {
        if (entry.size == 0) {
            return std::nullopt;
        }
        if (entry.name == kSheetEntry) {
            sheetSize = entry.size;
        }
    }
    return sheetSize;
}

std::int64_t Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

// 1536 as "2 KB": whole kilobytes or megabytes, rounded up.
std::string SizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKilo = 1024;
    if (bytes <= kKilo * kKilo) {
        return std::to_string((bytes + kKilo - 1) / kKilo) + " KB";
    }
    return std::to_string((bytes + kKilo * kKilo - 1) / (kKilo * kKilo)) + " MB";
}

constexpr std::string_view kCutShort = "the disk did not take all of it (it may be full)";

}  // namespace

XlsxWorkbook::XlsxWorkbook(lxw_workbook* workbook, lxw_worksheet* sheet,
                           XlsxWorkbookOptions options)
    : m_workbook(workbook), m_sheet(sheet), m_options(std::move(options)) {}

XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&& other) noexcept
    : m_workbook(std::exchange(other.m_workbook, nullptr)),
      m_sheet(std::exchange(other.m_sheet, nullptr)),
      m_options(std::move(other.m_options)),
      m_scratch(std::move(other.m_scratch)) {}

XlsxWorkbook& XlsxWorkbook::operator=(XlsxWorkbook&& other) noexcept {
    if (this != &other) {
        Discard();
        m_workbook = std::exchange(other.m_workbook, nullptr);
        m_sheet = std::exchange(other.m_sheet, nullptr);
        m_options = std::move(other.m_options);
        m_scratch = std::move(other.m_scratch);
    }
    return *this;
}

XlsxWorkbook::~XlsxWorkbook() {
    Discard();
}

void XlsxWorkbook::Discard() noexcept {
    if (m_workbook == nullptr) {
        return;
    }
    // workbook_close() would write the file, and lxw_workbook_free() leaves the
    // scratch file of the rows open, so it is closed here (it was never linked
    // into a folder, so closing it removes it).
    if (m_sheet != nullptr && m_sheet->optimize_tmpfile != nullptr) {
        std::fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
        m_sheet->file = nullptr;
    }
    lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}

Error XlsxWorkbook::Failure(std::string_view reason) const {
    return WriteError(m_options.shownAs, reason);
}

Expected<XlsxWorkbook> XlsxWorkbook::Create(const XlsxWorkbookOptions& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.scratchFolder, ec)) {
        return WriteError(options.shownAs, "the folder \"" + PathText(options.scratchFolder) +
                                               "\" for its working files is missing");
    }
    std::string scratchFolder = PathText(options.scratchFolder);
    lxw_workbook_options libraryOptions{};
    libraryOptions.constant_memory = LXW_TRUE;
    libraryOptions.tmpdir = scratchFolder.data();  // copied by the library
    libraryOptions.use_zip64 = LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(PathText(options.file).c_str(), &libraryOptions);
    if (workbook == nullptr) {
        return WriteError(options.shownAs, "there is not enough memory");
    }
    errno = 0;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, options.sheetName.c_str());
    if (sheet == nullptr) {
        const int savedErrno = errno;
        lxw_workbook_free(workbook);
        return WriteError(options.shownAs,
                          "no working file could be made in \"" + scratchFolder + "\"" +
                              (savedErrno != 0 ? ": " + SystemReason(savedErrno) : ""));
    }
    return XlsxWorkbook(workbook, sheet, options);
}

Expected<XlsxStyle> XlsxWorkbook::AddStyle(const CellStyle& style) {
    lxw_format* format = workbook_add_format(m_workbook);
    if (format == nullptr) {
        return Failure("there is not enough memory");
    }
    if (style.bold) {
        format_set_bold(format);
    }
    if (style.fontColor) {
        format_set_font_color(format, LibraryColor(*style.fontColor));
    }
    if (style.fillColor) {
        // For a solid pattern the library writes the background colour as the
        // fill's foreground, which is the colour a spreadsheet program shows.
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, LibraryColor(*style.fillColor));
    }
    return XlsxStyle(format);
}

Status XlsxWorkbook::WriteText(std::uint32_t row, std::uint16_t column, std::string_view text,
                               XlsxStyle style) {
    if (text.empty()) {
        return Ok();
    }
    EscapeCellText(text, m_scratch);
    const lxw_error error =
        worksheet_write_string(m_sheet, row, column, m_scratch.c_str(), style.m_format);
    if (error != LXW_NO_ERROR) {
        return Failure("the cell in row " + std::to_string(row + 1) + " could not be written (" +
                       LibraryReason(error, 0) + ")");
    }
    if (!m_shape.hasCells) {
        m_shape.hasCells = true;
        m_shape.firstRow = row;
        m_shape.firstColumn = column;
        m_shape.lastColumn = column;
    }
    m_shape.lastRow = row;
    m_shape.firstColumn = std::min(m_shape.firstColumn, column);
    m_shape.lastColumn = std::max(m_shape.lastColumn, column);
    return Ok();
}

Status XlsxWorkbook::SetColumnWidth(std::uint16_t column, double width) {
    const lxw_error error = worksheet_set_column(m_sheet, column, column, width, nullptr);
    if (error != LXW_NO_ERROR) {
        return Failure("the column width could not be set (" + LibraryReason(error, 0) + ")");
    }
    m_shape.widths.emplace_back(column, width);
    return Ok();
}

Expected<std::uintmax_t> XlsxWorkbook::FlushRows() {
    lxw_worksheet_write_single_row(m_sheet);
    std::FILE* rows = m_sheet->optimize_tmpfile;
    errno = 0;
    const bool flushed = std::fflush(rows) == 0 && std::ferror(rows) == 0;
    const std::int64_t size = flushed ? Tell(rows) : -1;
    if (size < 0) {
        const int savedErrno = errno != 0 ? errno : EIO;
        Discard();
        return Failure(SystemReason(savedErrno));
    }
    return static_cast<std::uintmax_t>(size);
}

Expected<std::uintmax_t> XlsxWorkbook::Pack() {
    errno = 0;
    const lxw_error error = workbook_close(m_workbook);
    const int savedErrno = errno;
    m_workbook = nullptr;  // workbook_close() has freed it, whatever the outcome
    m_sheet = nullptr;
    if (error != LXW_NO_ERROR) {
        return Failure(LibraryReason(error, savedErrno));
    }
    const std::optional<std::uintmax_t> sheetSize = PackedSheetSize(m_options.file);
    if (!sheetSize) {
        return Failure(kCutShort);
    }
    return *sheetSize;
}

Expected<std::uintmax_t> XlsxWorkbook::MeasureSheetFrame(const XlsxWorkbookOptions& options,
                                                         const SheetShape& shape) {
    Expected<TemporaryFile> file =
        TemporaryFile::CreateBeside(options.scratchFolder / "frame.xlsx");
    if (!file) {
        return WriteError(options.shownAs, "no working file could be made in \"" +
                                               PathText(options.scratchFolder) + "\"");
    }
    file->CloseStream();
    Expected<XlsxWorkbook> sample =
        Create({file->Path(), options.scratchFolder, options.shownAs, options.sheetName});
    if (!sample) {
        return sample.error();
    }
    if (shape.hasCells) {
        // One cell in each corner gives the sheet the same extent.
        for (const Status& written : {sample->WriteText(shape.firstRow, shape.firstColumn, "x"),
                                      sample->WriteText(shape.lastRow, shape.lastColumn, "x")}) {
            if (!written) {
                return written.error();
            }
        }
    }
    for (const auto& [column, width] : shape.widths) {
        if (Status set = sample->SetColumnWidth(column, width); !set) {
            return set.error();
        }
    }
    const Expected<std::uintmax_t> rowBytes = sample->FlushRows();
    if (!rowBytes) {
        return rowBytes.error();
    }
    const Expected<std::uintmax_t> sheetBytes = sample->Pack();
    if (!sheetBytes) {
        return sheetBytes.error();
    }
    return *sheetBytes - *rowBytes;
}

Status XlsxWorkbook::Close() {
    if (m_workbook == nullptr) {
        return Failure("the workbook was already closed");
    }

    // The library ignores failed writes to its scratch files and packs
    // whatever reached them. So the rows are checked here, and the packed
    // sheet must come out as large as its rows and the frame around them.
    const Expected<std::uintmax_t> rowBytes = FlushRows();
    if (!rowBytes) {
        return rowBytes.error();
    }

    // A disk that can't take the packing is better refused now, in plain
    // words, than found out afterwards.
    const std::uintmax_t needed = SpaceToPack(*rowBytes);
    for (const std::filesystem::path& folder :
         {m_options.scratchFolder, m_options.file.parent_path()}) {
        std::error_code ec;
        const std::filesystem::space_info space = std::filesystem::space(folder, ec);
        if (!ec && space.available < needed) {
            Discard();
            return Failure("there is not enough free space on the disk (" + SizeText(needed) +
                           " needed, " + SizeText(space.available) + " free)");
        }
    }

    const Expected<std::uintmax_t> sheetBytes = Pack();
    if (!sheetBytes) {
        return sheetBytes.error();
    }
    const Expected<std::uintmax_t> frameBytes = MeasureSheetFrame(m_options, m_shape);
    if (!frameBytes) {
        return frameBytes.error();
    }
    if (*sheetBytes != *rowBytes + *frameBytes) {
        return Failure(kCutShort);
    }
    return Ok();
}

}  // namespace orrindale::results
