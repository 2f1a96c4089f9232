// Reading the TIN list, the report's header and footer, and writing both outputs.
#include "review/review_run.h"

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
    std::string line;
    while (reader->ReadLine(line)) {
        if (line.empty()) {
            continue;
        }
        if (input.totalRows == kMaxRecords) {
            ++input.linesLeftOut;
            continue;
        }
        input.table.Append(ExtractTinType(line), ExtractTin(line), ExtractName(line),
                           ExtractAccount(line));
        ++input.totalRows;
    }
    if (reader->Failure()) {
        return *reader->Failure();
    }
    return input;
}

std::string WriteReadyFile(const ReviewTable& table) {
    std::string out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        out += table.TYPE_LIST[i];
        out += ';';
        out += table.TIN_LIST[i];
        out += ';';
        out += table.NAME_LIST[i];
        out += ';';
        out += table.ACCOUNT_LIST[i];
        out += "\r\n";
    }
    return out;
}

ReviewedList ReviewRecords(InputList input, std::string_view reviewedPath,
                           std::string_view reportDate) {
    Report Errors;
    WriteReportHeader(Errors, reportDate, reviewedPath, input.linesLeftOut);

    ReviewTable& table = input.table;
    TinCounters counters;
    CheckTins(table, Errors, counters);
    RemoveDuplicateTins(table, Errors);
    CheckTinTypes(table, Errors);
    CleanNames(table, Errors);
    TrimNames(table, Errors);

    WriteReportFooter(Errors, input.totalRows, counters);
    return {WriteReadyFile(table), Errors.Text()};
}

Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath) {
    if (inputPath.empty()) {
        return Error{ErrorCode::kNoFileChosen, "Select a file first"};
    }
    Expected<std::filesystem::path> folder = FolderOfPath(inputPath);
    if (!folder) {
        return folder.error();
    }
    Expected<InputList> input = ReadInputList(inputPath);
    if (!input) {
        return input.error();
    }

    ReviewOutcome outcome;
    outcome.readyFile = *folder / kReadyFileName;
    outcome.reportFile = *folder / kReportFileName;
    outcome.totalRows = input->totalRows;
    outcome.linesLeftOut = input->linesLeftOut;
    const ReviewedList reviewed =
        ReviewRecords(std::move(*input), PathText(inputPath), MakeReportDate());

    // Both outputs are replaced together, or neither is.
    Expected<TemporaryFile> ready = TemporaryFile::CreateBeside(outcome.readyFile);
    if (!ready) {
        return ready.error();
    }
    Expected<TemporaryFile> report = TemporaryFile::CreateBeside(outcome.reportFile);
    if (!report) {
        return report.error();
    }
    ready->Write(reviewed.readyText);
    report->Write(reviewed.reportText);
    if (Status committed = TemporaryFile::CommitTogether({&*ready, &*report}); !committed) {
        return committed.error();
    }
    return outcome;
}

}  // namespace orrindale::review
