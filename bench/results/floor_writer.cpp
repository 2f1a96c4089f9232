// The floor for the results conversion: the same workbook written with bare
// libxlsxwriter, with no checks, no cleaning and no safe replacement. The
// conversion's time is measured against this program's.
//
// Usage: results_floor RESULTS_FILE WORKBOOK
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

lxw_format* SolidFill(lxw_workbook* workbook, lxw_color_t color) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, color);
    return format;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: results_floor RESULTS_FILE WORKBOOK\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "results_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::string workbookPath = argv[2];
    std::string folder = std::filesystem::absolute(workbookPath).parent_path().string();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(workbookPath.c_str(), &options);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    lxw_format* red = SolidFill(workbook, 0xFF0000);
    format_set_font_color(red, 0xFFFFFF);
    lxw_format* green = SolidFill(workbook, 0x00FF00);
    lxw_format* yellow = SolidFill(workbook, 0xFFFF00);
    const std::array<lxw_format*, 9> fills = {green, red,    red,    red,   red,
                                              red,   yellow, yellow, yellow};

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "TIN Matching Results");
    worksheet_write_string(sheet, 0, 0, "TYPE", header);
    worksheet_write_string(sheet, 0, 1, "TIN", header);
    worksheet_write_string(sheet, 0, 2, "NAME", header);
    worksheet_write_string(sheet, 0, 3, "BULK TIN RESULT", header);

    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::string field;
    lxw_row_t row = 0;
    for (ssize_t length; (length = getline(&buffer, &capacity, in)) > 0;) {
        ++row;
        std::string_view line(buffer, static_cast<std::size_t>(length));
        if (line.ends_with('\n')) {
            line.remove_suffix(1);
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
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
        if (third != kNone) {
            field.assign(line.substr(second + 1, third - second - 1));
            worksheet_write_string(sheet, row, 2, field.c_str(), nullptr);
            const std::size_t last = line.rfind(';');
            if (line.size() == last + 2 && line[last + 1] >= '0' && line[last + 1] <= '8') {
                const auto code = static_cast<std::size_t>(line[last + 1] - '0');
                worksheet_write_string(sheet, row, 3, kResultTexts[code].data(), fills[code]);
            }
        }
    }

    worksheet_set_column(sheet, 0, 0, 5, nullptr);
    worksheet_set_column(sheet, 1, 1, 12, nullptr);
    worksheet_set_column(sheet, 2, 2, 50, nullptr);
    worksheet_set_column(sheet, 3, 3, 55, nullptr);
    std::free(buffer);
    std::fclose(in);
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
