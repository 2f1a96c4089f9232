// The floor for the results conversion: the same workbook written with bare
// libxlsxwriter and synced to the disk, with no checks, no cleaning and no
// safe replacement. Like the conversion it reads the file twice, since the
// header row depends on whether any line carries an account number: once to
// find out, once to write the rows.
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
    lxw_row_t row = 0;
    for (ssize_t length; (length = getline(&buffer, &capacity, in)) > 0;) {
        ++row;
        const std::string_view line = WithoutLineEnd(buffer, length);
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
        ++counts[code];
    }

    const lxw_col_t lastColumn = accounts ? 4 : 3;
    worksheet_set_column(sheet, 0, 0, 9, nullptr);
    worksheet_set_column(sheet, 1, 1, 12, nullptr);
    worksheet_set_column(sheet, 2, 2, 50, nullptr);
    worksheet_set_column(sheet, 3, 3, 55, nullptr);
    if (accounts) {
        worksheet_set_column(sheet, 4, 4, 20, nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, row, lastColumn);
    worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);

    lxw_worksheet* summary = workbook_add_worksheet(workbook, "Summary");
    worksheet_write_string(summary, 0, 0, "BULK TIN RESULT", header);
    worksheet_write_string(summary, 0, 1, "RECORDS", header);
    worksheet_write_string(summary, 0, 2, "SHARE", header);
    const double total = static_cast<double>(row);
    for (lxw_row_t k = 0; k < 11; ++k) {
        const double records = k < 10 ? counts[k] : total;
        const char* label = k < 9    ? kResultTexts[k].data()
                            : k == 9 ? "No valid result code"
                                     : "Total";
        worksheet_write_string(summary, k + 1, 0, label, k < 9 ? fills[k] : nullptr);
        worksheet_write_number(summary, k + 1, 1, records, nullptr);
        worksheet_write_number(summary, k + 1, 2, total == 0 ? 0 : records / total, share);
    }
    worksheet_set_column(summary, 0, 0, 75, nullptr);
    worksheet_set_column(summary, 1, 1, 10, nullptr);
    worksheet_set_column(summary, 2, 2, 9, nullptr);
    lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_COLUMN);
    chart_title_set_name(chart, "Records by result code");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, "Summary", 1, 0, 9, 0);
    chart_series_set_values(series, "Summary", 1, 1, 9, 1);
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
    lxw_chart_options placing{};
    placing.x_scale = 1.5;
    placing.y_scale = 2.25;
    worksheet_insert_chart_opt(summary, 0, 4, chart, &placing);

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
