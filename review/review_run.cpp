// Reading the TIN list, the report's header and footer, and writing both outputs.
#include "review/review_run.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "common/atomic_file.h"
#include "common/fields.h"
#include "common/file_error.h"
#include "common/folder.h"
#include "common/folder_lock.h"
#include "common/orrindale_config.h"
#include "common/text_reader.h"
#include "report.h"
#include "review_records.h"
#include "steps.h"

namespace orrindale::review {
namespace {

// The most that the record lists reserve before reading: room for 100000
// records of some 670 bytes. Lists longer than that grow as they are read.
constexpr std::uintmax_t kMaxReserveBytes = 64 * 1024 * 1024;

void WriteReportHeader(Report& report, std::string_view reportDate, std::string_view reviewedPath,
                       std::int64_t linesLeftOut) {
    report.WriteLine("Today's Date: ", reportDate);
    report.WriteLine("File being reviewed: ", reviewedPath);
    if (linesLeftOut > 0) {
        report.WriteLine("Only the first ", kMaxRecords, " records were reviewed. ", linesLeftOut,
                         " more lines were left out.");
    }
    report.WriteLine();
}

void WriteReportFooter(Report& report, std::int64_t totalRows, const TinCounters& counters) {
    const std::string_view site = config::kSiteAddress;
    report.WriteLine();
    report.WriteLine(
        "All of the errors listed above have been corrected.  The new file 'Ready for");
    report.WriteLine("TIN Match.txt' is all set to upload.");
    report.WriteLine();
    report.WriteLine("Total rows: ", totalRows, ", TIN too long = ", counters.tinTooLong,
                     ", TIN too short = ", counters.tinTooShort);
    report.WriteLine();
    report.WriteLine("Visit us on the web at ", site, ".  Learn more about TIN matching here");
    report.WriteLine(site, "/services/tin_matching.htm");
    report.WriteLine(site, "/learning_center/tin_matching/index.htm");
}

Error TooLargeError(const std::filesystem::path& path) {
    return {ErrorCode::kTooLarge,
            Quoted(path) +
                " holds more text than one review can take. Split the list into smaller files."};
}

}  // namespace

Expected<InputList> ReadInputList(const std::filesystem::path& path, std::size_t maxLineBytes) {
    Expected<TextFileReader> reader = TextFileReader::Open(path);
    if (!reader) {
        return reader.error();
    }
    // No record can hold more than the lists do: a longer line (one endless
    // line from a device, say) ends the read before it takes all the memory.
    reader->LimitLineLength(maxLineBytes);

    InputList input;
    // Room for every record up front: growing the lists step by step would
    // copy them over and over. Only a regular file's size says how much is to
    // come (a pipe has none), and past a list of 100000 long lines the rest of
    // a big file is only counted, so the guess is capped.
    const std::size_t bytes = static_cast<std::size_t>(
        std::min<std::uintmax_t>(reader->RegularFileSize().value_or(0), kMaxReserveBytes));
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
            return TooLargeError(path);
        }
        ++input.totalRows;
    }
    if (reader->Failure()) {
        return *reader->Failure();
    }
    if (reader->LineTooLong()) {
        return TooLargeError(path);
    }
    return input;
}

void WriteReadyFile(const ReviewTable& table,
                    const std::function<void(std::string_view)>& readyFile) {
    constexpr std::size_t kBlockSize = 64 * 1024;
    std::string block;
    block.reserve(kBlockSize + 256);
    for (std::size_t i = 0; i < table.size(); ++i) {
        block += table.types[i];
        block += ';';
        block += table.tins[i];
        block += ';';
        block += table.names[i];
        block += ';';
        block += table.accounts[i];
        block += "\r\n";
        if (block.size() >= kBlockSize) {
            readyFile(block);
            block.clear();
        }
    }
    readyFile(block);
}

void ReviewRecords(InputList& input, std::string_view reviewedPath, std::string_view reportDate,
                   Report& report) {
    WriteReportHeader(report, reportDate, reviewedPath, input.linesLeftOut);

    ReviewTable& table = input.table;
    TinCounters counters;
    CheckTins(table, report, counters);
    RemoveDuplicateTins(table, report);
    CheckTinTypes(table, report);
    CleanNames(table, report);
    TrimNames(table, report);

    WriteReportFooter(report, input.totalRows, counters);
}

// The whole job is one try block: running out of memory anywhere in it (a
// list too big for the machine) becomes an error like any other, and the
// temporary outputs go with the unwinding, so nothing is written.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath) try {
    if (inputPath.empty()) {
        return NoFileChosen();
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

    Expected<TemporaryFile> readyFile = TemporaryFile::CreateBeside(outcome.readyFile);
    if (!readyFile) {
        return readyFile.error();
    }
    Expected<TemporaryFile> reportFile = TemporaryFile::CreateBeside(outcome.reportFile);
    if (!reportFile) {
        return reportFile.error();
    }
    Report report([&reportFile](std::string_view block) { reportFile->Write(block); });
    ReviewRecords(*input, PathText(inputPath), MakeReportDate(), report);
    report.Flush();
    WriteReadyFile(input->table, [&readyFile](std::string_view block) { readyFile->Write(block); });
    outcome.recordsReady = static_cast<std::int64_t>(input->table.size());

    // One job at a time puts its files in a folder, so two reviews side by
    // side never leave one's ready file beside the other's report. Holding
    // the folder, we may also clear what killed runs left.
    Expected<FolderLock> lock = FolderLock::Acquire(*folder);
    if (!lock) {
        return lock.error();
    }
    RemoveStaleTemporaryFiles(*folder, {kReadyFileName, kReportFileName});

    // Both outputs are replaced together, or neither is. The report goes in
    // last: a run killed between the two renames leaves a new ready file
    // beside the old report, never a missing file.
    if (Status committed = TemporaryFile::CommitTogether({&*readyFile, &*reportFile}); !committed) {
        return committed.error();
    }
    return outcome;
} catch (const std::bad_alloc&) {
    return OutOfMemoryError("review", inputPath);
}

}  // namespace orrindale::review
