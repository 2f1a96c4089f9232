// Reading the TIN list, the report's header and footer, and writing both outputs.
#include "review/review_run.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "common/atomic_file.h"
#include "common/file_error.h"
#include "common/orrindale_config.h"
#include "common/text_reader.h"
#include "review/fields.h"
#include "review/folder.h"
#include "review/report.h"
#include "review/steps.h"

namespace orrindale::review {
namespace {

void WriteReportHeader(Report& Errors, std::string_view reportDate, std::string_view reviewedPath,
                       int linesLeftOut) {
    Errors.WriteLine("Today's Date: ", reportDate);
    Errors.WriteLine("File being reviewed: ", reviewedPath);
    if (linesLeftOut > 0) {
        Errors.WriteLine("Only the first ", kMaxRecords, " records were reviewed. ", linesLeftOut,
                         " more lines were left out.");
    }
    Errors.WriteLine();
}

void WriteReportFooter(Report& Errors, int totalRows, const TinCounters& counters) {
    const std::string_view site = config::kSiteAddress;
    Errors.WriteLine();
    Errors.WriteLine(
        "All of the errors listed above have been corrected.  The new file 'Ready for");
    Errors.WriteLine("TIN Match.txt' is all set to upload.");
    Errors.WriteLine();
    Errors.WriteLine("Total rows: ", totalRows, ", TIN too long = ", counters.tinTooLong,
                     ", TIN too short = ", counters.tinTooShort);
    Errors.WriteLine();
    Errors.WriteLine("Visit us on the web at ", site, ".  Learn more about TIN matching here");
    Errors.WriteLine(site, "/services/tin_matching.htm");
    Errors.WriteLine(site, "/learning_center/tin_matching/index.htm");
}

}  // namespace

Expected<InputList> ReadInputList(const std::filesystem::path& path) {
    Expected<TextFileReader> reader = TextFileReader::Open(path);
    if (!reader) {
        return reader.error();
    }
    InputList input;
    // Room for every record up front: growing the lists step by step would
    // copy them over and over. Space that stays unused costs nothing.
    std::error_code ignored;  // without a size the lists simply grow as they go
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ignored);
    const std::size_t bytes =
        static_cast<std::size_t>(std::min<std::uintmax_t>(fileSize, FieldList::kMaxBytes));
    input.table.Reserve(std::min<std::size_t>(bytes / 8 + 1, kMaxRecords), bytes);

    std::string line;
    std::string scratch;
    while (reader->ReadLine(line)) {
        if (line.empty()) {
            continue;
        }
        if (input.totalRows == kMaxRecords) {
            ++input.linesLeftOut;
            continue;
        }
        const InputFields fields = SplitInputLine(line, scratch);
        if (!input.table.Append(fields.type, fields.tin, fields.name, fields.account)) {
            return Error{ErrorCode::kTooLarge,
                         Quoted(path) +
                             " holds more text than one review can take. Split the list into "
                             "smaller files."};
        }
        ++input.totalRows;
    }
    if (reader->Failure()) {
        return *reader->Failure();
    }
    return input;
}

void WriteReadyFile(const ReviewTable& table, TemporaryFile& Out) {
    constexpr std::size_t kBlockSize = 64 * 1024;
    std::string block;
    block.reserve(kBlockSize + 256);
    for (std::size_t i = 0; i < table.size(); ++i) {
        block += table.TYPE_LIST[i];
        block += ';';
        block += table.TIN_LIST[i];
        block += ';';
        block += table.NAME_LIST[i];
        block += ';';
        block += table.ACCOUNT_LIST[i];
        block += "\r\n";
        if (block.size() >= kBlockSize) {
            Out.Write(block);
            block.clear();
        }
    }
    Out.Write(block);
}

void ReviewRecords(InputList& input, std::string_view reviewedPath, std::string_view reportDate,
                   Report& Errors) {
    WriteReportHeader(Errors, reportDate, reviewedPath, input.linesLeftOut);

    ReviewTable& table = input.table;
    TinCounters counters;
    CheckTins(table, Errors, counters);
    RemoveDuplicateTins(table, Errors);
    CheckTinTypes(table, Errors);
    CleanNames(table, Errors);
    TrimNames(table, Errors);

    WriteReportFooter(Errors, input.totalRows, counters);
}

Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath) {
    if (inputPath.empty()) {
        return Error{ErrorCode::kNoFileChosen, "Select a file first"};
    }
    Expected<std::filesystem::path> folder = FolderOfPath(inputPath);
    if (!folder) {
        return folder.error();
    }
    // The whole list is read before any output is created, so a list may even
    // be named like one of the outputs.
    Expected<InputList> input = ReadInputList(inputPath);
    if (!input) {
        return input.error();
    }

    ReviewOutcome outcome;
    outcome.readyFile = *folder / kReadyFileName;
    outcome.reportFile = *folder / kReportFileName;
    outcome.totalRows = input->totalRows;
    outcome.linesLeftOut = input->linesLeftOut;

    Expected<TemporaryFile> Out = TemporaryFile::CreateBeside(outcome.readyFile);
    if (!Out) {
        return Out.error();
    }
    Expected<TemporaryFile> ErrorsFile = TemporaryFile::CreateBeside(outcome.reportFile);
    if (!ErrorsFile) {
        return ErrorsFile.error();
    }
    Report Errors([&ErrorsFile](std::string_view block) { ErrorsFile->Write(block); });
    ReviewRecords(*input, PathText(inputPath), MakeReportDate(), Errors);
    Errors.Flush();
    WriteReadyFile(input->table, *Out);

    // Both outputs are replaced together, or neither is.
    if (Status committed = TemporaryFile::CommitTogether({&*Out, &*ErrorsFile}); !committed) {
        return committed.error();
    }
    return outcome;
}

}  // namespace orrindale::review
