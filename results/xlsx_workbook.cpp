// The workbook over libxlsxwriter in its constant-memory mode: each row goes to
// a scratch file as soon as the next one starts, and Close() packs the scratch
// data and the workbook's other parts into the .xlsx file, then reads the
// sheets back from it.
#include "xlsx_workbook.h"

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "base/file_error.h"
#include "base/job_progress.h"
#include "platform/platform.h"
#include "safe_output/held_files.h"
#include "user_input/encoding.h"

namespace orrindale::results {
namespace {

// libxlsxwriter refuses a string of more code points than this.
constexpr std::size_t kLibraryMaxCodePoints = 32767;

constexpr std::string_view kCutShort = "the disk did not take all of it (it may be full)";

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
        const std::size_t end = i + DecodeUtf8At(text, i).length;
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

// The library reports failed allocations as an error code; the job's edge
// handles them as it handles any other.
void ThrowIfOutOfMemory(lxw_error error) {
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) {
        throw std::bad_alloc();
    }
}

// The library escapes these control characters as "_xHHHH_", which would
// then no longer show the text as given.
bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

}  // namespace

struct XlsxWorkbook::ChartFormats {
    lxw_chart_line edge{};
    std::vector<lxw_chart_fill> fills;
    std::vector<lxw_chart_point> points;
    std::vector<lxw_chart_point*> pointers;  // to `points`, then nullptr, the library's end
};

XlsxWorkbook::XlsxWorkbook(lxw_workbook* workbook, lxw_worksheet* sheet,
                           XlsxWorkbookOptions options)
    : m_workbook(workbook),
      m_sheet(sheet),
      m_options(std::move(options)),
      m_written(1),
      m_sheetName(m_options.sheetName),
      m_xmlGuesses(1) {}

XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&& other) noexcept
    : m_workbook(std::exchange(other.m_workbook, nullptr)),
      m_sheet(std::exchange(other.m_sheet, nullptr)),
      m_options(std::move(other.m_options)),
      m_written(std::move(other.m_written)),
      m_sheetName(std::move(other.m_sheetName)),
      m_column(other.m_column),
      m_scratch(std::move(other.m_scratch)),
      m_chartFormats(std::move(other.m_chartFormats)),
      m_packing(std::move(other.m_packing)),
      m_xmlGuesses(std::move(other.m_xmlGuesses)) {}

XlsxWorkbook& XlsxWorkbook::operator=(XlsxWorkbook&& other) noexcept {
    if (this != &other) {
        Discard();
        m_workbook = std::exchange(other.m_workbook, nullptr);
        m_sheet = std::exchange(other.m_sheet, nullptr);
        m_options = std::move(other.m_options);
        m_written = std::move(other.m_written);
        m_sheetName = std::move(other.m_sheetName);
        m_column = other.m_column;
        m_scratch = std::move(other.m_scratch);
        m_chartFormats = std::move(other.m_chartFormats);
        m_packing = std::move(other.m_packing);
        m_xmlGuesses = std::move(other.m_xmlGuesses);
    }
    return *this;
}

XlsxWorkbook::~XlsxWorkbook() {
    Discard();
}

void XlsxWorkbook::Discard() noexcept {
    if (m_packing.valid()) {
        // A packing given up goes on until the library is done with the
        // workbook's memory and scratch files.
        m_packing.wait();
        m_packing = {};
    }
    if (m_workbook == nullptr) {
        return;
    }
    // Closing also removes the scratch files; what it writes to `file`, and
    // whether that worked, no longer matters.
    workbook_close(std::exchange(m_workbook, nullptr));
    m_sheet = nullptr;
}

Error XlsxWorkbook::Failure(std::string_view reason, const std::error_code& cause) const {
    return WriteError(m_options.shownAs, reason, cause);
}

Expected<XlsxWorkbook> XlsxWorkbook::Create(const XlsxWorkbookOptions& options) {
    if (platform::TypeOf(options.scratchFolder) != std::filesystem::file_type::directory) {
        return WriteError(options.shownAs, "the folder \"" + PathText(options.scratchFolder) +
                                               "\" for its working files is missing");
    }
    // The library makes its own file calls: long paths go to it in the form
    // Windows takes at any length.
    std::string scratchFolder = PathText(platform::PathForSystemCalls(options.scratchFolder));
    lxw_workbook_options libraryOptions{};
    libraryOptions.constant_memory = LXW_TRUE;
    libraryOptions.tmpdir = scratchFolder.data();  // copied by the library
    libraryOptions.use_zip64 = LXW_FALSE;
    // The library only allocates here; it opens `file` when the workbook closes.
    lxw_workbook* workbook = workbook_new_opt(
        PathText(platform::PathForSystemCalls(options.file)).c_str(), &libraryOptions);
    if (workbook == nullptr) {
        throw std::bad_alloc();
    }
    errno = 0;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, options.sheetName.c_str());
    if (sheet == nullptr) {
        const int savedErrno = errno;
        if (savedErrno == ENOMEM) {
            throw std::bad_alloc();
        }
        // The workbook is left as it is: workbook_close() is the library's
        // only documented way to free it, and without a sheet it would try to
        // make one again, which fails as this one did and then crashes.
        return WriteError(options.shownAs,
                          "no working file could be made in \"" + scratchFolder + "\"" +
                              (savedErrno != 0 ? ": " + SystemReason(savedErrno) : ""),
                          FromErrno(savedErrno));
    }
    return XlsxWorkbook(workbook, sheet, options);
}

Expected<XlsxStyle> XlsxWorkbook::AddStyle(const CellStyle& style) {
    lxw_format* format = workbook_add_format(m_workbook);
    if (format == nullptr) {
        throw std::bad_alloc();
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
    if (!style.numberFormat.empty()) {
        format_set_num_format(format, style.numberFormat.c_str());
    }
    if (style.wrap) {
        format_set_text_wrap(format);
    }
    if (style.alignTop) {
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
    }
    return XlsxStyle(format);
}

Status XlsxWorkbook::StartSheet(std::string_view name) {
    const std::string sheetName(name);
    errno = 0;
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, sheetName.c_str());
    if (sheet == nullptr) {
        const int savedErrno = errno;
        if (savedErrno == ENOMEM) {
            throw std::bad_alloc();
        }
        return Failure("no working file could be made for the sheet \"" + sheetName + "\"" +
                           (savedErrno != 0 ? ": " + SystemReason(savedErrno) : ""),
                       FromErrno(savedErrno));
    }
    m_sheet = sheet;
    m_written.emplace_back();
    m_xmlGuesses.emplace_back();
    m_sheetName = sheetName;
    m_column = 0;
    return Ok();
}

Error XlsxWorkbook::CellRefused(std::uint32_t row, std::string_view reason) const {
    return Failure("the cell in row " + std::to_string(std::uint64_t{row} + 1) +
                   " could not be written (" + std::string(reason) + ")");
}

bool XlsxWorkbook::ComesInOrder(std::uint32_t row, std::uint16_t column) const {
    // The library takes a cell left of the last one again, replacing what
    // was there; the sheet would then not hold what was counted.
    const std::uint64_t rowNumber = std::uint64_t{row} + 1;
    const std::uint64_t lastRowNumber = m_written.back().lastRowNumber;
    return rowNumber > lastRowNumber || (rowNumber == lastRowNumber && column > m_column);
}

void XlsxWorkbook::Count(std::uint32_t row, std::uint16_t column) {
    SheetTally& written = m_written.back();
    const std::uint64_t rowNumber = std::uint64_t{row} + 1;
    if (written.lastRowNumber != rowNumber) {
        ++written.rows;
        written.lastRowNumber = rowNumber;
    }
    ++written.cells;
    m_column = column;
}

Status XlsxWorkbook::WriteText(std::uint32_t row, std::uint16_t column, std::string_view text,
                               XlsxStyle style) {
    if (text.empty()) {
        return Ok();
    }
    if (!ComesInOrder(row, column)) {
        return CellRefused(row, "it comes before one already written");
    }
    if (HasControlCharacter(text)) {
        return CellRefused(row, "it holds a control character");
    }
    EscapeCellText(text, m_scratch);
    const lxw_error error =
        worksheet_write_string(m_sheet, row, column, m_scratch.c_str(), style.m_format);
    if (error != LXW_NO_ERROR) {
        ThrowIfOutOfMemory(error);
        return CellRefused(row, LibraryReason(error, 0));
    }
    GuessXml(row, column, m_scratch, style.m_format != nullptr, true);
    Count(row, column);
    m_written.back().textBytes += m_scratch.size();
    return Ok();
}

Status XlsxWorkbook::WriteNumber(std::uint32_t row, std::uint16_t column, double value,
                                 XlsxStyle style) {
    if (!ComesInOrder(row, column)) {
        return CellRefused(row, "it comes before one already written");
    }
    const lxw_error error = worksheet_write_number(m_sheet, row, column, value, style.m_format);
    if (error != LXW_NO_ERROR) {
        ThrowIfOutOfMemory(error);
        return CellRefused(row, LibraryReason(error, 0));
    }
    GuessXml(row, column, "1234567", style.m_format != nullptr, false);
    Count(row, column);
    return Ok();
}

void XlsxWorkbook::GuessXml(std::uint32_t row, std::uint16_t column, std::string_view value,
                            bool styled, bool text) {
    // What a worksheet holds for a cell: a text cell inline, as the
    // constant-memory mode writes it, a number as its value, the row's tags
    // around its first cell. The first part of each sheet is kept as such
    // XML, to learn how well the sheet deflates.
    constexpr std::size_t kSampleBytes = 64 * 1024;
    constexpr std::uint64_t kRowTags = 30;
    constexpr std::uint64_t kTextCellTags = 40;
    constexpr std::uint64_t kNumberCellTags = 18;
    constexpr std::uint64_t kStyleAttribute = 7;
    XmlGuess& guess = m_xmlGuesses.back();
    // Called before the cell is counted.
    const bool firstOfRow = m_written.back().lastRowNumber != std::uint64_t{row} + 1;
    const std::string reference = std::to_string(column) + std::to_string(row + 1);
    std::uint64_t bytes = (text ? kTextCellTags : kNumberCellTags) + reference.size() +
                          value.size() + (styled ? kStyleAttribute : 0);
    if (firstOfRow) {
        bytes += kRowTags + 2 * std::to_string(row + 1).size();
    }
    guess.bytes += bytes;
    if (guess.sample.size() < kSampleBytes) {
        if (firstOfRow) {
            guess.sample += "</row><row r=\"" + std::to_string(row + 1) + "\" spans=\"1:5\">";
        }
        guess.sample += "<c r=\"" + reference + (styled ? "\" s=\"3\"" : "\"");
        guess.sample += text ? " t=\"inlineStr\"><is><t>" : "><v>";
        guess.sample += value;
        guess.sample += text ? "</t></is></c>" : "</v></c>";
    }
}

std::uint64_t XlsxWorkbook::ExpectedPackedBytes() const {
    // The workbook's other parts: styles, the theme, a chart, properties.
    constexpr std::uint64_t kOtherParts = 16 * 1024;
    std::uint64_t expected = kOtherParts;
    for (const XmlGuess& guess : m_xmlGuesses) {
        if (guess.sample.empty()) {
            continue;
        }
        std::vector<unsigned char> packed(compressBound(static_cast<uLong>(guess.sample.size())));
        uLongf packedSize = static_cast<uLongf>(packed.size());
        const bool deflated =
            compress2(packed.data(), &packedSize,
                      reinterpret_cast<const Bytef*>(guess.sample.data()),
                      static_cast<uLong>(guess.sample.size()), Z_DEFAULT_COMPRESSION) == Z_OK;
        // Deflate packs such XML to a tenth or so; a sample it could not
        // pack is taken for that.
        const double share =
            deflated ? static_cast<double>(packedSize) / static_cast<double>(guess.sample.size())
                     : 0.1;
        expected += static_cast<std::uint64_t>(static_cast<double>(guess.bytes) * share);
    }
    return expected;
}

Status XlsxWorkbook::SetRowHeight(std::uint32_t row, double points) {
    if (std::uint64_t{row} + 1 <= m_written.back().lastRowNumber) {
        return CellRefused(row, "its height was set after a later row was begun");
    }
    const lxw_error error = worksheet_set_row(m_sheet, row, points, nullptr);
    if (error != LXW_NO_ERROR) {
        ThrowIfOutOfMemory(error);
        return Failure("the row height could not be set (" + LibraryReason(error, 0) + ")");
    }
    return Ok();
}

Status XlsxWorkbook::SetColumnWidth(std::uint16_t column, double width) {
    const lxw_error error = worksheet_set_column(m_sheet, column, column, width, nullptr);
    if (error != LXW_NO_ERROR) {
        ThrowIfOutOfMemory(error);
        return Failure("the column width could not be set (" + LibraryReason(error, 0) + ")");
    }
    return Ok();
}

void XlsxWorkbook::FreezeTopRow() {
    worksheet_freeze_panes(m_sheet, 1, 0);
}

Status XlsxWorkbook::SetAutoFilter(const CellRange& range) {
    const lxw_error error = worksheet_autofilter(m_sheet, range.firstRow, range.firstColumn,
                                                 range.lastRow, range.lastColumn);
    if (error != LXW_NO_ERROR) {
        ThrowIfOutOfMemory(error);
        return Failure("the filter could not be set (" + LibraryReason(error, 0) + ")");
    }
    return Ok();
}

Status XlsxWorkbook::SetPrintLayout(const PrintLayout& layout) {
    if (layout.landscape) {
        worksheet_set_landscape(m_sheet);
    }
    if (layout.letterPaper) {
        worksheet_set_paper(m_sheet, 1);
    }
    if (layout.pagesWide > 0 || layout.pagesTall > 0) {
        worksheet_fit_to_pages(m_sheet, layout.pagesWide, layout.pagesTall);
    }
    const auto failed = [this](lxw_error error) {
        ThrowIfOutOfMemory(error);
        return Failure("the print settings could not be made (" + LibraryReason(error, 0) + ")");
    };
    if (layout.repeatedTopRows > 0) {
        if (const lxw_error error = worksheet_repeat_rows(m_sheet, 0, layout.repeatedTopRows - 1);
            error != LXW_NO_ERROR) {
            return failed(error);
        }
    }
    if (!layout.header.empty()) {
        if (const lxw_error error = worksheet_set_header(m_sheet, layout.header.c_str());
            error != LXW_NO_ERROR) {
            return failed(error);
        }
    }
    if (!layout.footer.empty()) {
        if (const lxw_error error = worksheet_set_footer(m_sheet, layout.footer.c_str());
            error != LXW_NO_ERROR) {
            return failed(error);
        }
    }
    return Ok();
}

Status XlsxWorkbook::AddColumnChart(const ColumnChart& chart) {
    lxw_chart* made = workbook_add_chart(m_workbook, LXW_CHART_COLUMN);
    if (made == nullptr) {
        throw std::bad_alloc();
    }
    chart_title_set_name(made, chart.title.c_str());
    // One series needs no legend: the title says what the columns count.
    chart_legend_set_position(made, LXW_CHART_LEGEND_NONE);
    lxw_chart_series* series = chart_add_series(made, nullptr, nullptr);
    if (series == nullptr) {
        throw std::bad_alloc();
    }
    chart_series_set_categories(series, m_sheetName.c_str(), chart.labels.firstRow,
                                chart.labels.firstColumn, chart.labels.lastRow,
                                chart.labels.lastColumn);
    chart_series_set_values(series, m_sheetName.c_str(), chart.values.firstRow,
                            chart.values.firstColumn, chart.values.lastRow,
                            chart.values.lastColumn);
    if (chart.labelRotation != 0 || chart.labelPoints > 0) {
        lxw_chart_font labelFont{};
        labelFont.size = chart.labelPoints;
        labelFont.rotation = chart.labelRotation;
        chart_axis_set_num_font(made->x_axis, &labelFont);
    }
    if (chart.valuesOnColumns) {
        chart_series_set_labels(series);
        if (!chart.valueFormat.empty()) {
            chart_series_set_labels_num_format(series, chart.valueFormat.c_str());
        }
    }
    if (!chart.valueFormat.empty()) {
        chart_axis_set_num_format(made->y_axis, chart.valueFormat.c_str());
    }
    const auto failed = [this](lxw_error error) {
        ThrowIfOutOfMemory(error);
        return Failure("the chart could not be made (" + LibraryReason(error, 0) + ")");
    };
    if (!chart.fillColors.empty()) {
        auto formats = std::make_unique<ChartFormats>();
        // A thin grey edge keeps pale columns (yellow on white) in sight.
        formats->edge.color = 0x808080;
        formats->edge.width = 0.75F;
        const std::size_t count = chart.fillColors.size();
        formats->fills.resize(count);
        formats->points.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            formats->fills[k].color = LibraryColor(chart.fillColors[k]);
            formats->points[k].fill = &formats->fills[k];
            formats->points[k].line = &formats->edge;
            formats->pointers.push_back(&formats->points[k]);
        }
        formats->pointers.push_back(nullptr);
        m_chartFormats.push_back(std::move(formats));
        if (const lxw_error error =
                chart_series_set_points(series, m_chartFormats.back()->pointers.data());
            error != LXW_NO_ERROR) {
            return failed(error);
        }
    }
    lxw_chart_options placing{};
    placing.x_scale = chart.widthScale;
    placing.y_scale = chart.heightScale;
    if (const lxw_error error =
            worksheet_insert_chart_opt(m_sheet, chart.row, chart.column, made, &placing);
        error != LXW_NO_ERROR) {
        return failed(error);
    }
    return Ok();
}

Status XlsxWorkbook::Close(const PackWatch& watch) {
    if (m_workbook == nullptr) {
        return Failure("the workbook was already closed");
    }
    if (Status packed = Pack(watch); !packed) {
        return packed;
    }
    if (watch.packed) {
        watch.packed();
    }
    // The workbook goes on to the disk while it is checked, so that the
    // commit's own sync of it finds little left to do.
    errno = 0;
    const platform::File written(platform::OpenFileStream(m_options.file, "rb"));
    if (!written) {
        return Failure("it could not be opened again to be checked", FromErrno(errno));
    }
    platform::BackgroundSync sync(written.get());
    sync.Push();
    // The library packs whatever reached its scratch files, so only the
    // parts as the file now holds them show whether everything got there.
    bool stopped = false;
    const auto checking = [&watch, &stopped](std::uint64_t done, std::uint64_t total) {
        if (watch.checking) {
            watch.checking(done, total);
        }
        stopped = watch.goOn && !watch.goOn();
        return !stopped;
    };
    const bool whole = ReadBackSheets(m_options.file, checking) == m_written;
    if (const int failure = sync.Stop(); failure != 0 && !stopped) {
        return Failure(SystemReason(failure), FromErrno(failure));
    }
    if (stopped) {
        return StoppedError();
    }
    if (!whole) {
        // A full disk is what cuts a workbook short; say what to do about it.
        return Failure(kCutShort, std::make_error_code(std::errc::no_space_on_device));
    }
    return Ok();
}

Status XlsxWorkbook::Pack(const PackWatch& watch) {
    // The library creates the file anew, sharing it with no one: a virus
    // scanner that still looks at the file that reserved its name would make
    // that fail, so its moment is waited out first.
    const auto heldFile = [this] {
        return platform::IsHeldOpen(m_options.file) ? m_options.file : std::filesystem::path();
    };
    (void)WaitWhileHeld(heldFile, {}, kHeldPatience);
    const std::uint64_t expected = std::max<std::uint64_t>(1, ExpectedPackedBytes());
    // The library packs in one call that nothing can stop: it runs on a
    // thread of its own, which this one watches.
    m_packing = std::async(std::launch::async, [workbook = std::exchange(m_workbook, nullptr)] {
        errno = 0;
        const lxw_error error = workbook_close(workbook);
        return std::pair<int, int>(error, errno);
    });
    m_sheet = nullptr;
    while (m_packing.wait_for(kReportInterval) != std::future_status::ready) {
        if (watch.progress) {
            watch.progress(platform::FileSizeOf(m_options.file).value_or(0), expected);
        }
        if (watch.goOn && !watch.goOn()) {
            return StoppedError();
        }
    }
    const auto [code, savedErrno] = m_packing.get();
    const auto error = static_cast<lxw_error>(code);
    if (error != LXW_NO_ERROR) {
        ThrowIfOutOfMemory(error);
        if (error == LXW_ERROR_CREATING_XLSX_FILE && !heldFile().empty()) {
            return HeldFileError(m_options.shownAs, m_options.file, false);
        }
        return Failure(LibraryReason(error, savedErrno), FromErrno(savedErrno));
    }
    return Ok();
}

}  // namespace orrindale::results
