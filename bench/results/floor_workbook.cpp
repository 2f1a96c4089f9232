// The floor for the results conversion: the same workbook written with bare
// libxlsxwriter and synced to the disk, with no checks, no cleaning and no
// safe replacement. Like the conversion it reads the file twice, since the
// header row depends on whether any line carries an account number: once to
// find out, once to write the rows; and like it, it keeps the lines to follow
// up for the Follow-up sheet.
#include "floor_workbook.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace {

constexpr std::array<std::string_view, 3> kTypeWords = {"EIN", "SSN", "UNKNOWN"};

constexpr std::array<std::string_view, 9> kResultTexts = {
    "0: TIN and Name combination matches IRS records.",
    "1: TIN was missing or TIN not 9-digit numeric.",
    "2: TIN entered is not currently issued.",
    "3: TIN and Name combination does not match IRS records.",
    "4: Invalid TIN Matching request (i.e., contains alphas, special characters)",
    "5: Duplicate TIN Matching request.",
    "6: TIN and Name combination matches IRS SSN records.",
    "7: TIN and Name combination matches IRS EIN records.",
    "8: TIN and Name combination matches IRS SSN and EIN records.",
};

constexpr std::array<std::string_view, 9> kActions = {
    "Nothing: the name and TIN match.",
    "Get the payee's TIN from their Form W-9 and check it again.",
    "Ask the payee for a new Form W-9: the IRS has not issued this TIN.",
    "Ask the payee for a Form W-9 with the name exactly as the IRS has it for this TIN (for a "
    "business, the name on its EIN letter).",
    "Correct the record (a 9-digit TIN; a name of letters, digits, spaces, & and -) and check it "
    "again.",
    "Nothing new: this TIN and name were sent twice; the first answer stands.",
    "Report this TIN as an SSN.",
    "Report this TIN as an EIN.",
    "Ask the payee whether to report this TIN as an SSN or an EIN.",
};
// The codes whose records go to the Follow-up sheet, in order.
constexpr std::array<std::size_t, 6> kFollowUpCodes = {1, 2, 3, 4, 5, 8};

constexpr std::array<lxw_color_t, 9> kFillColors = {
    0x00FF00, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFFFF00, 0xFFFF00, 0xFFFF00};

lxw_format* SolidFill(lxw_workbook* workbook, lxw_color_t color) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, color);
    return format;
}

std::string_view WithoutLineEnd(const char* buffer, ssize_t length) {
    std::string_view line(buffer, static_cast<std::size_t>(length));
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The text between the third separator and the last one; "" without four.
std::string_view AccountNumber(std::string_view line) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t third = kNone;
    for (int k = 0; k < 3; ++k) {
        third = line.find(';', third + 1);
        if (third == kNone) {
            return {};
        }
    }
    const std::size_t last = line.rfind(';');
    return last == third ? std::string_view() : line.substr(third + 1, last - third - 1);
}

// The page layout of every sheet: Letter landscape, the file's name at the
// top of each page, its number at the foot.
void PrintLayout(lxw_worksheet* sheet) {
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 1);
    worksheet_set_header(sheet, "&C&F");
    worksheet_set_footer(sheet, "&CPage &P of &N");
}

// Writes one line's cells into `row` of a sheet of the results' columns; gives
// the line's code, or 9 for none.
std::size_t WriteLine(lxw_worksheet* sheet, lxw_row_t row, std::string_view line,
                      const std::array<lxw_format*, 9>& fills, std::string& field) {
    if (!line.empty() && line[0] >= '1' && line[0] <= '3') {
        worksheet_write_string(sheet, row, 0, kTypeWords[line[0] - '1'].data(), nullptr);
    }
    constexpr std::size_t kNone = std::string_view::npos;
    const std::size_t first = line.find(';');
    const std::size_t second = first == kNone ? first : line.find(';', first + 1);
    const std::size_t third = second == kNone ? second : line.find(';', second + 1);
    if (second != kNone) {
        field.assign(line.substr(first + 1, second - first - 1));
        worksheet_write_string(sheet, row, 1, field.c_str(), nullptr);
    }
    std::size_t code = 9;
    if (third != kNone) {
        field.assign(line.substr(second + 1, third - second - 1));
        worksheet_write_string(sheet, row, 2, field.c_str(), nullptr);
        const std::size_t last = line.rfind(';');
        if (line.size() == last + 2 && line[last + 1] >= '0' && line[last + 1] <= '8') {
            code = static_cast<std::size_t>(line[last + 1] - '0');
            worksheet_write_string(sheet, row, 3, kResultTexts[code].data(), fills[code]);
        }
        if (const std::string_view account = AccountNumber(line); !account.empty()) {
            field.assign(account);
            worksheet_write_string(sheet, row, 4, field.c_str(), nullptr);
        }
    }
    return code;
}

void ResultColumns(lxw_worksheet* sheet, bool accounts) {
    worksheet_set_column(sheet, 0, 0, 9, nullptr);
    worksheet_set_column(sheet, 1, 1, 12, nullptr);
    worksheet_set_column(sheet, 2, 2, 40, nullptr);
    worksheet_set_column(sheet, 3, 3, 75, nullptr);
    if (accounts) {
        worksheet_set_column(sheet, 4, 4, 20, nullptr);
    }
}

}  // namespace

namespace orrindale::bench {

bool WriteFloorWorkbook(const std::string& resultsPath, const std::string& workbookPath) {
    std::FILE* in = std::fopen(resultsPath.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    std::string folder = std::filesystem::absolute(workbookPath).parent_path().string();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(workbookPath.c_str(), &options);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    lxw_format* share = workbook_add_format(workbook);
    format_set_num_format(share, "0.0%");
    lxw_format* red = SolidFill(workbook, 0xFF0000);
    format_set_font_color(red, 0xFFFFFF);
    lxw_format* green = SolidFill(workbook, 0x00FF00);
    lxw_format* yellow = SolidFill(workbook, 0xFFFF00);
    const std::array<lxw_format*, 9> fills = {green, red,    red,    red,   red,
                                              red,   yellow, yellow, yellow};

    char* buffer = nullptr;
    std::size_t capacity = 0;
    bool accounts = false;
    for (ssize_t length; !accounts && (length = getline(&buffer, &capacity, in)) > 0;) {
        accounts = !AccountNumber(WithoutLineEnd(buffer, length)).empty();
    }
    std::rewind(in);

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "TIN Matching Results");
    worksheet_write_string(sheet, 0, 0, "TYPE", header);
    worksheet_write_string(sheet, 0, 1, "TIN", header);
    worksheet_write_string(sheet, 0, 2, "NAME", header);
    worksheet_write_string(sheet, 0, 3, "BULK TIN RESULT", header);
    if (accounts) {
        worksheet_write_string(sheet, 0, 4, "ACCOUNT NUMBER", header);
    }

    std::string field;
    std::array<double, 10> counts{};  // by code, then lines without one
    std::array<std::vector<std::string>, 9> followUp;
    lxw_row_t row = 0;
    for (ssize_t length; (length = getline(&buffer, &capacity, in)) > 0;) {
        ++row;
        const std::string_view line = WithoutLineEnd(buffer, length);
        const std::size_t code = WriteLine(sheet, row, line, fills, field);
        if (code == 1 || code == 2 || code == 3 || code == 4 || code == 5 || code == 8) {
            followUp[code].emplace_back(line);
        }
        ++counts[code];
    }

    const lxw_col_t lastColumn = accounts ? 4 : 3;
    ResultColumns(sheet, accounts);
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, row, lastColumn);
    PrintLayout(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);

    lxw_worksheet* summary = workbook_add_worksheet(workbook, "Summary");
    lxw_format* count = workbook_add_format(workbook);
    format_set_num_format(count, "#,##0");
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    const std::string name = std::filesystem::path(resultsPath).filename().string();
    worksheet_write_string(summary, 0, 0, ("File: " + name).c_str(), header);
    worksheet_write_string(summary, 1, 0, "Converted: January 1, 2025", nullptr);
    worksheet_write_string(summary, 2, 0, ("Records: " + std::to_string(row)).c_str(), nullptr);
    worksheet_write_string(summary, 4, 0, "BULK TIN RESULT", header);
    worksheet_write_string(summary, 4, 1, "RECORDS", header);
    worksheet_write_string(summary, 4, 2, "SHARE", header);
    worksheet_write_string(summary, 4, 3, "WHAT TO DO", header);
    const double total = static_cast<double>(row);
    for (lxw_row_t k = 0; k < 11; ++k) {
        const double records = k < 10 ? counts[k] : total;
        const char* label = k < 9    ? kResultTexts[k].data()
                            : k == 9 ? "No valid result code"
                                     : "Total";
        worksheet_write_string(summary, k + 5, 0, label, k < 9 ? fills[k] : nullptr);
        worksheet_write_number(summary, k + 5, 1, records, count);
        worksheet_write_number(summary, k + 5, 2, total == 0 ? 0 : records / total, share);
        if (k < 9) {
            worksheet_write_string(summary, k + 5, 3, kActions[k].data(), wrapped);
        }
    }
    worksheet_set_column(summary, 0, 0, 75, nullptr);
    worksheet_set_column(summary, 1, 1, 12, nullptr);
    worksheet_set_column(summary, 2, 2, 9, nullptr);
    worksheet_set_column(summary, 3, 3, 60, nullptr);
    PrintLayout(summary);
    worksheet_fit_to_pages(summary, 1, 1);
    lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_COLUMN);
    chart_title_set_name(chart, "Records by result code");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, "Summary", 5, 0, 13, 0);
    chart_series_set_values(series, "Summary", 5, 1, 13, 1);
    lxw_chart_line edge{};
    edge.color = 0x808080;
    edge.width = 0.75F;
    std::array<lxw_chart_fill, 9> pointFills{};
    std::array<lxw_chart_point, 9> points{};
    std::array<lxw_chart_point*, 10> pointers{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        pointFills[k].color = kFillColors[k];
        points[k].fill = &pointFills[k];
        points[k].line = &edge;
        pointers[k] = &points[k];
    }
    chart_series_set_points(series, pointers.data());
    lxw_chart_font labelFont{};
    labelFont.size = 8;
    labelFont.rotation = -45;
    chart_axis_set_num_font(chart->x_axis, &labelFont);
    chart_series_set_labels(series);
    chart_series_set_labels_num_format(series, "#,##0");
    chart_axis_set_num_format(chart->y_axis, "#,##0");
    lxw_chart_options placing{};
    placing.x_scale = (156 * 7 + 20) / 480.0;
    placing.y_scale = 2.25;
    worksheet_insert_chart_opt(summary, 17, 0, chart, &placing);

    lxw_worksheet* followUpSheet = workbook_add_worksheet(workbook, "Follow-up");
    const std::array<const char*, 6> headings = {
        "TYPE", "TIN", "NAME", "BULK TIN RESULT", "ACCOUNT NUMBER", "WHAT TO DO"};
    const lxw_col_t actionColumn = accounts ? 5 : 4;
    for (lxw_col_t column = 0; column < actionColumn; ++column) {
        worksheet_write_string(followUpSheet, 0, column, headings[column], header);
    }
    worksheet_write_string(followUpSheet, 0, actionColumn, "WHAT TO DO", header);
    lxw_row_t followUpRow = 0;
    for (const std::size_t code : kFollowUpCodes) {
        for (const std::string& line : followUp[code]) {
            ++followUpRow;
            WriteLine(followUpSheet, followUpRow, line, fills, field);
            worksheet_write_string(followUpSheet, followUpRow, actionColumn, kActions[code].data(),
                                   wrapped);
        }
    }
    ResultColumns(followUpSheet, accounts);
    worksheet_set_column(followUpSheet, actionColumn, actionColumn, 60, nullptr);
    worksheet_freeze_panes(followUpSheet, 1, 0);
    worksheet_autofilter(followUpSheet, 0, 0, followUpRow, actionColumn);
    PrintLayout(followUpSheet);
    worksheet_fit_to_pages(followUpSheet, 1, 0);
    worksheet_repeat_rows(followUpSheet, 0, 0);

    std::free(buffer);
    std::fclose(in);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        return false;
    }
    // On the disk, as the conversion leaves its workbook.
    const int fd = ::open(workbookPath.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return synced;
}

}  // namespace orrindale::bench
