// Reading the service's results file and writing "Tin Match Results.xlsx" beside it.
#include "results/convert_results.h"

#include <array>
#include <cstdint>
#include <new>
#include <string>

#include "common/atomic_file.h"
#include "common/file_error.h"
#include "common/folder.h"
#include "common/folder_lock.h"
#include "common/text_reader.h"
#include "conversion.h"
#include "results_rows.h"
#include "xlsx_workbook.h"

namespace orrindale::results {
namespace {

constexpr std::string_view kSheetName = "TIN Matching Results";

struct Column {
    std::string_view header;
    double width;  // in characters of the default font
};

constexpr std::array<Column, 4> kColumns = {{
    {"TYPE", 5},
    {"TIN", 12},
    {"NAME", 50},
    {"BULK TIN RESULT", 55},
}};

constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBrightGreen = 0x00FF00;
constexpr Rgb kYellow = 0xFFFF00;

struct Styles {
    XlsxStyle header;
    XlsxStyle red;
    XlsxStyle green;
    XlsxStyle yellow;

    XlsxStyle ForFill(ResultFill fill) const {
        switch (fill) {
            case ResultFill::kGreen:
                return green;
            case ResultFill::kRed:
                return red;
            case ResultFill::kYellow:
                return yellow;
            case ResultFill::kNone:
                break;
        }
        return {};
    }
};

Expected<Styles> AddStyles(XlsxWorkbook& workbook) {
    const std::array<CellStyle, 4> wanted = {{
        {.bold = true, .fontColor = std::nullopt, .fillColor = std::nullopt},
        {.bold = false, .fontColor = kWhite, .fillColor = kRed},
        {.bold = false, .fontColor = std::nullopt, .fillColor = kBrightGreen},
        {.bold = false, .fontColor = std::nullopt, .fillColor = kYellow},
    }};
    std::array<XlsxStyle, 4> made;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        Expected<XlsxStyle> style = workbook.AddStyle(wanted[k]);
        if (!style) {
            return style.error();
        }
        made[k] = *style;
    }
    return Styles{made[0], made[1], made[2], made[3]};
}

// 1048576 as "1,048,576".
std::string WithThousands(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[k];
    }
    return grouped;
}

Error TooLarge(const std::filesystem::path& resultsFile, std::uint64_t lines) {
    return Error{ErrorCode::kTooLarge,
                 Quoted(resultsFile) + " has " + WithThousands(lines) + " lines, more than the " +
                     WithThousands(kMaxDataRows) +
                     " rows a worksheet holds below its header. Split it into smaller files "
                     "and convert each one."};
}

Status WriteRow(XlsxWorkbook& workbook, const Styles& styles, std::uint32_t row,
                const ResultRow& cells) {
    Status written = workbook.WriteText(row, 0, cells.typeWord);
    if (written) {
        written = workbook.WriteText(row, 1, cells.tin);
    }
    if (written) {
        written = workbook.WriteText(row, 2, cells.name);
    }
    if (written) {
        written = workbook.WriteText(row, 3, cells.resultText, styles.ForFill(cells.fill));
    }
    return written;
}

// The lines that `reader` still holds, counted to the end of the file.
Expected<std::uint64_t> CountRest(TextFileReader& reader) {
    std::uint64_t lines = 0;
    std::string line;
    while (reader.ReadLine(line)) {
        ++lines;
    }
    if (reader.Failure()) {
        return *reader.Failure();
    }
    return lines;
}

Expected<ConversionOutcome> Convert(const std::filesystem::path& resultsFile, RowMaker makeRow) {
    if (resultsFile.empty()) {
        return NoFileChosen();
    }
    Expected<std::filesystem::path> folder = FolderOfPath(resultsFile);
    if (!folder) {
        return folder.error();
    }
    // The file is read once, as it is written out: it may be a pipe that
    // can't be read twice.
    Expected<TextFileReader> reader = TextFileReader::Open(resultsFile);
    if (!reader) {
        return reader.error();
    }

    ConversionOutcome outcome;
    outcome.workbookFile = *folder / kWorkbookFileName;
    // The library writes the new workbook by name into the temporary file,
    // which replaces the earlier workbook only once it is complete.
    Expected<TemporaryFile> output = TemporaryFile::CreateBeside(outcome.workbookFile);
    if (!output) {
        return output.error();
    }
    output->CloseStream();
    Expected<XlsxWorkbook> workbook = XlsxWorkbook::Create({
        .file = output->Path(),
        .scratchFolder = *folder,
        .shownAs = outcome.workbookFile,
        .sheetName = std::string(kSheetName),
    });
    if (!workbook) {
        return workbook.error();
    }
    Expected<Styles> styles = AddStyles(*workbook);
    if (!styles) {
        return styles.error();
    }

    for (std::size_t column = 0; column < kColumns.size(); ++column) {
        if (Status written = workbook->WriteText(0, static_cast<std::uint16_t>(column),
                                                 kColumns[column].header, styles->header);
            !written) {
            return written.error();
        }
    }
    std::string line;
    while (reader->ReadLine(line)) {
        if (outcome.rows == kMaxDataRows) {
            // Nothing is kept: the workbook and its temporary file go away
            // unfinished once the whole file is counted.
            const Expected<std::uint64_t> rest = CountRest(*reader);
            if (!rest) {
                return rest.error();
            }
            return TooLarge(resultsFile, std::uint64_t{kMaxDataRows} + 1 + *rest);
        }
        ++outcome.rows;
        const auto row = static_cast<std::uint32_t>(outcome.rows);
        if (Status written = WriteRow(*workbook, *styles, row, makeRow(line)); !written) {
            return written.error();
        }
    }
    if (reader->Failure()) {
        return *reader->Failure();
    }
    for (std::size_t column = 0; column < kColumns.size(); ++column) {
        if (Status set = workbook->SetColumnWidth(static_cast<std::uint16_t>(column),
                                                  kColumns[column].width);
            !set) {
            return set.error();
        }
    }

    if (Status closed = workbook->Close(); !closed) {
        return closed.error();
    }
    // The workbook goes in while no other job is putting files in this folder.
    Expected<FolderLock> lock = FolderLock::Acquire(*folder);
    if (!lock) {
        return lock.error();
    }
    RemoveStaleTemporaryFiles(*folder, {kWorkbookFileName});
    if (Status committed = output->Commit(); !committed) {
        return committed.error();
    }
    return outcome;
}

}  // namespace

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           RowMaker makeRow) {
    // Memory can run out on any line; whatever was begun is thrown away as
    // the stack unwinds, so nothing is written.
    try {
        return Convert(resultsFile, makeRow);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryError("convert", resultsFile);
    }
}

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile) {
    return ConvertResults(resultsFile, MakeResultRow);
}

}  // namespace orrindale::results
