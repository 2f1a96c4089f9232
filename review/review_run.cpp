// Reading the TIN list, the report's header and footer, and writing the ready
// files and the report.
#include "review/review_run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/counts.h"
#include "base/file_error.h"
#include "base/job_progress.h"
#include "base/orrindale_config.h"
#include "platform/platform.h"
#include "report.h"
#include "review_records.h"
#include "safe_output/atomic_file.h"
#include "safe_output/commit_journal.h"
#include "safe_output/folder.h"
#include "safe_output/folder_lock.h"
#include "safe_output/output_names.h"
#include "steps.h"
#include "user_input/delimited_reader.h"
#include "user_input/fields.h"
#include "user_input/text_reader.h"
#include "user_input/workbook_reader.h"

namespace orrindale::review {
namespace {

// "commas", as the header names a separator.
std::string_view SeparatorsName(ListSeparator separator) {
    switch (separator) {
        case ListSeparator::kSemicolon:
            return "semicolons";
        case ListSeparator::kComma:
            return "commas";
        case ListSeparator::kTab:
            return "tabs";
    }
    return {};
}

void WriteReportHeader(Report& report, std::string_view reportDate, std::string_view reviewedPath,
                       const InputList& input) {
    report.WriteLine("Today's Date: ", reportDate);
    report.WriteLine("File being reviewed: ", reviewedPath);
    if (input.layout.sheetName) {
        report.WriteLine("Read from the Excel workbook, sheet \"", *input.layout.sheetName, "\".");
    } else if (input.layout.separator == ListSeparator::kComma) {
        report.WriteLine("Read as comma-separated values.");
    } else if (input.layout.separator == ListSeparator::kTab) {
        report.WriteLine("Read as tab-separated values.");
    }
    if (input.layout.columns) {
        report.WriteLine(ColumnsUsedLine(*input.layout.columns));
    } else if (input.layout.headingSkipped) {
        report.WriteLine(input.layout.sheetName
                             ? "The first row holds column headings and was skipped."
                             : "The first line holds column headings and was skipped.");
    }
    for (const ForeignSeparatorLine& line : input.layout.foreignSeparatorLines) {
        report.WriteLine("Line ", line.position, " uses ", SeparatorsName(line.separator), ", not ",
                         SeparatorsName(input.layout.separator),
                         ", and could not be read as fields.");
    }
    report.WriteLine();
}

void WriteReportFooter(Report& report, std::int64_t totalRows, const TinCounters& counters,
                       std::size_t recordsLeft, std::int64_t recordsPerFile) {
    const std::string_view site = config::kSiteAddress;
    const std::int64_t readyFiles = ReadyFileCount(recordsLeft, recordsPerFile);
    report.WriteLine();
    if (recordsLeft == 0) {
        report.WriteLine(
            "No record is left to upload: every one was removed for the reasons above.");
    } else {
        report.WriteLine(
            "All of the errors listed above have been corrected.  The new file 'Ready for");
        report.WriteLine("TIN Match.txt' is all set to upload.");
    }
    if (readyFiles > 1) {
        report.WriteLine("The list is longer than one upload takes: it was written as ", readyFiles,
                         " files of at most ", recordsPerFile, " records, ", ReadyFileName(1),
                         " to ", ReadyFileName(readyFiles), ".");
    }
    report.WriteLine();
    report.WriteLine("Total rows: ", totalRows, ", TIN too long = ", counters.tinTooLong,
                     ", TIN too short = ", counters.tinTooShort);
    report.WriteLine();
    report.WriteLine("Visit us on the web at ", site, ".  Learn more about TIN matching here");
    report.WriteLine(site, "/services/tin_matching.htm");
    report.WriteLine(site, "/learning_center/tin_matching/index.htm");
}

}  // namespace

std::string FlaggedRecordsLine(std::int64_t recordsFlagged) {
    return CountOf(static_cast<std::uint64_t>(recordsFlagged), "record", "records") +
           " may come back with an error code: see step 6 of Potential Errors.txt.";
}

namespace {}  // namespace

std::int64_t ReadyFileCount(std::size_t records, std::int64_t recordsPerFile) {
    const auto perFile = static_cast<std::size_t>(recordsPerFile);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>((records + perFile - 1) / perFile));
}

namespace {

// Whether the four fields of `record` still stand side by side in `bytes`,
// one semicolon apart, as in the line they were read from: its ready line is
// then that stretch of the list, copied whole.
bool IsWholeLine(const char* bytes, const ListFields::Record& record) {
    for (std::size_t k = 0; k + 1 < record.size(); ++k) {
        const std::size_t end = record[k].offset + record[k].length;
        if (record[k + 1].offset != end + 1 || bytes[end] != ';') {
            return false;
        }
    }
    return true;
}

}  // namespace

void WriteReadyFile(const ReviewTable& table, std::size_t first, std::size_t count,
                    const std::function<void(std::string_view)>& readyFile) {
    constexpr std::size_t kBlockSize = 64 * 1024;
    const ListFields& fields = *table.fields;
    const char* bytes = fields.bytes.data();
    std::string block(kBlockSize, '\0');
    std::size_t used = 0;
    const std::size_t end = std::min(table.size(), first + count);
    for (std::size_t i = first; i < end; ++i) {
        const ListFields::Record& record = fields.records[i];
        // The fields, three semicolons and CR LF.
        const std::size_t size =
            record[0].length + record[1].length + record[2].length + record[3].length + 5;
        if (size > block.size() - used) {
            readyFile(std::string_view(block.data(), used));
            used = 0;
            block.resize(std::max(block.size(), size));
        }
        char* out = block.data() + used;
        if (IsWholeLine(bytes, record)) {
            std::memcpy(out, bytes + record[0].offset, size - 2);
            out += size - 2;
        } else {
            for (std::size_t k = 0; k < record.size(); ++k) {
                std::memcpy(out, bytes + record[k].offset, record[k].length);
                out += record[k].length;
                if (k + 1 < record.size()) {
                    *out++ = ';';
                }
            }
        }
        out[0] = '\r';
        out[1] = '\n';
        used += size;
    }
    readyFile(std::string_view(block.data(), used));
}

void WriteReadyFile(const ReviewTable& table,
                    const std::function<void(std::string_view)>& readyFile) {
    WriteReadyFile(table, 0, table.size(), readyFile);
}

namespace {

// Steps 1 to 5, which change the records, then step 6, which only flags them.
constexpr std::size_t kCleaningSteps = 5;
constexpr std::size_t kSteps = 6;

}  // namespace

std::optional<CleaningCounts> CleanRecords(InputList& input, std::string_view reviewedPath,
                                           std::string_view reportDate, Report& report,
                                           ProgressMeter* meter) {
    WriteReportHeader(report, reportDate, reviewedPath, input);

    ReviewTable& table = input.table;
    CleaningCounts counts;
    const std::array<std::function<void()>, kCleaningSteps> steps = {
        [&] { CheckTins(table, report, counts.tins); },
        [&] { RemoveDuplicateTins(table, report); },
        [&] { CheckTinTypes(table, report); },
        [&] { CleanNames(table, report); },
        [&] { TrimNames(table, report); },
    };
    if (meter != nullptr && !meter->Enter(JobPhase::kCheckingRecords, kSteps)) {
        return std::nullopt;
    }
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const std::size_t before = table.size();
        steps[step]();
        if (step < counts.removed.size()) {
            counts.removed[step] = static_cast<std::int64_t>(before - table.size());
        }
        if (meter != nullptr && !meter->Update(step + 1)) {
            return std::nullopt;
        }
    }
    return counts;
}

std::optional<std::int64_t> FlagRecordsAndEndReport(const InputList& input,
                                                    const TinCounters& counters, Report& report,
                                                    std::int64_t recordsPerFile,
                                                    ProgressMeter* meter) {
    const std::int64_t flagged = FlagLikelyRejections(input.table, report);
    if (meter != nullptr && !meter->Update(kSteps)) {
        return std::nullopt;
    }
    WriteReportFooter(report, input.layout.totalRows, counters, input.table.size(), recordsPerFile);
    return flagged;
}

std::optional<std::int64_t> ReviewRecords(InputList& input, std::string_view reviewedPath,
                                          std::string_view reportDate, Report& report,
                                          std::int64_t recordsPerFile, ProgressMeter* meter) {
    const std::optional<CleaningCounts> counts =
        CleanRecords(input, reviewedPath, reportDate, report, meter);
    if (!counts) {
        return std::nullopt;
    }
    return FlagRecordsAndEndReport(input, counts->tins, report, recordsPerFile, meter);
}

namespace {

// Whether the file system takes `name` for one of the review's outputs.
bool IsOutputName(std::string_view name) {
    return InCaseOf(name, kReportFileName) == kReportFileName ||
           IsReadyFileName(InCaseOf(name, kReadyFileStem));
}

// The ready files of an earlier run in `folder` that this run, writing
// `readyFiles` parts, does not replace: they would be uploaded a second time.
Expected<std::vector<std::filesystem::path>> FindLeftoverReadyFiles(
    const std::filesystem::path& folder, std::int64_t readyFiles) {
    std::vector<platform::FolderEntry> entries;
    // Without the whole listing, an old part could stay behind unnoticed.
    if (const std::error_code ec = platform::ListFolder(folder, entries)) {
        return WriteError(folder, "its files could not be listed: " + SystemReason(ec), ec);
    }
    std::vector<std::filesystem::path> leftovers;
    for (const platform::FolderEntry& entry : entries) {
        const std::u8string name = entry.name.u8string();
        const std::string_view nameText(reinterpret_cast<const char*>(name.data()), name.size());
        if (!IsReadyFileName(nameText)) {
            continue;
        }
        bool written = false;
        for (std::int64_t part = 1; part <= readyFiles && !written; ++part) {
            written = nameText == ReadyFileName(part);
        }
        if (!written && (entry.type == std::filesystem::file_type::regular ||
                         entry.type == std::filesystem::file_type::symlink)) {
            leftovers.push_back(folder / entry.name);
        }
    }
    std::sort(leftovers.begin(), leftovers.end());
    return leftovers;
}

}  // namespace

Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath) {
    return RunReview(inputPath, kMaxRecordsPerFile);
}

Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  const JobControl& control) {
    return RunReview(inputPath, kMaxRecordsPerFile, control);
}

namespace {

// The folder that the outputs of a review of `inputPath` go in, once the
// list is known to be none of them.
Expected<std::filesystem::path> OutputFolderOf(const std::filesystem::path& inputPath) {
    if (inputPath.empty()) {
        return NoFileChosen();
    }
    Expected<std::filesystem::path> folder = FolderOfPath(inputPath);
    if (!folder) {
        return folder.error();
    }
    // The commit would replace or delete a list that is one of the outputs.
    if (Status checked = CheckInputAndOutputs(inputPath, *folder, "review", "list", IsOutputName);
        !checked) {
        return checked.error();
    }
    return folder;
}

// Writes the ready files, at most `recordsPerFile` records each, into
// temporary files beside outcome.readyFiles. Each part but the last is
// finished (synced and closed) once the next one is written, so that its
// sync goes on meanwhile and a long list holds two files open at most; the
// last is left for FinishReadyFiles, so that its sync goes on while step 6
// looks the records over.
Expected<std::vector<TemporaryFile>> WriteReadyFiles(const ReviewTable& table,
                                                     const std::filesystem::path& folder,
                                                     std::int64_t recordsPerFile,
                                                     const ProgressMeter& meter,
                                                     ReviewOutcome& outcome) {
    const std::int64_t partCount = ReadyFileCount(table.size(), recordsPerFile);
    const auto perFile = static_cast<std::size_t>(recordsPerFile);
    std::vector<TemporaryFile> parts;
    parts.reserve(static_cast<std::size_t>(partCount));
    for (std::int64_t part = 1; part <= partCount; ++part) {
        outcome.readyFiles.push_back(folder / ReadyFileName(part));
        Expected<TemporaryFile> readyFile = TemporaryFile::CreateBeside(outcome.readyFiles.back());
        if (!readyFile) {
            return readyFile.error();
        }
        WriteReadyFile(table, static_cast<std::size_t>(part - 1) * perFile, perFile,
                       [&readyFile](std::string_view block) { readyFile->Write(block); });
        if (!parts.empty()) {
            if (Status finished = parts.back().Finish(); !finished) {
                return finished.error();
            }
        }
        parts.push_back(std::move(*readyFile));
        if (meter.StopRequested()) {
            return StoppedError();
        }
    }
    outcome.recordsReady = static_cast<std::int64_t>(table.size());
    return parts;
}

// Finishes the last ready file, which WriteReadyFiles left open.
Status FinishReadyFiles(std::vector<TemporaryFile>& parts, std::size_t records,
                        ProgressMeter& meter) {
    if (!meter.Enter(JobPhase::kWritingFiles, records)) {
        return StoppedError();
    }
    if (Status finished = parts.back().Finish(); !finished) {
        return finished;
    }
    if (!meter.Update(records)) {
        return StoppedError();
    }
    return Ok();
}

// Whether `folder` holds outputs of an earlier review.
bool HoldsEarlierOutputs(const std::filesystem::path& folder) {
    return platform::Exists(folder / kReportFileName) || platform::Exists(folder / kReadyFileName);
}

// The error of a review whose list leaves no record to upload: why, in one
// short line per step that removed records.
Error NothingToUploadError(const std::filesystem::path& inputPath,
                           const std::filesystem::path& folder, std::int64_t totalRows,
                           const CleaningCounts& counts) {
    std::string message =
        "Nothing was written: no record of " + Quoted(inputPath) + " is left to upload.";
    if (totalRows == 0) {
        message += "\nThe list holds no record.";
    }
    const auto count = [](std::int64_t n) { return static_cast<std::uint64_t>(n); };
    const std::array<std::string, 3> reasons = {
        CountOf(count(counts.removed[0]), "TIN is", "TINs are") + " not 9 digits (step 1).",
        CountOf(count(counts.removed[1]), "record repeats", "records repeat") +
            " the TIN of an earlier record (step 2).",
        CountOf(count(counts.removed[2]), "record has", "records have") +
            " a TIN type other than 1, 2 or 3 (step 3).",
    };
    for (std::size_t step = 0; step < reasons.size(); ++step) {
        if (counts.removed[step] > 0) {
            message += "\n" + reasons[step];
        }
    }
    if (HoldsEarlierOutputs(folder)) {
        message += "\nThe earlier files in the folder are unchanged.";
    }
    return {ErrorCode::kNothingToWrite, std::move(message)};
}

// What a review writes, before it is put in place.
struct ReviewOutputs {
    TemporaryFile report;
    std::vector<TemporaryFile> readyFiles;
};

// Reviews the records and writes the report and the ready files into
// temporary files beside outcome.reportFile and outcome.readyFiles; fills in
// the flagged and the ready records. The ready files are written as soon as
// steps 1 to 5 have made the records what they will be uploaded as. A list
// that leaves no record to upload fails with kNothingToWrite, and nothing is
// written.
Expected<ReviewOutputs> WriteOutputs(InputList& input, const std::filesystem::path& inputPath,
                                     const std::filesystem::path& folder,
                                     std::int64_t recordsPerFile, ProgressMeter& meter,
                                     ReviewOutcome& outcome) {
    Expected<TemporaryFile> reportFile = TemporaryFile::CreateBeside(outcome.reportFile);
    if (!reportFile) {
        return reportFile.error();
    }
    Report report([&reportFile](std::string_view block) { reportFile->Write(block); });
    const std::optional<CleaningCounts> counts =
        CleanRecords(input, PathText(inputPath), MakeReportDate(), report, &meter);
    if (!counts) {
        return StoppedError();
    }
    if (input.table.size() == 0) {
        // Empty outputs would take the place of the earlier ones, and an
        // empty ready file is nothing to upload.
        return NothingToUploadError(inputPath, folder, input.layout.totalRows, *counts);
    }
    Expected<std::vector<TemporaryFile>> readyFiles =
        WriteReadyFiles(input.table, folder, recordsPerFile, meter, outcome);
    if (!readyFiles) {
        return readyFiles.error();
    }
    const std::optional<std::int64_t> flagged =
        FlagRecordsAndEndReport(input, counts->tins, report, recordsPerFile, &meter);
    if (!flagged) {
        return StoppedError();
    }
    outcome.recordsFlagged = *flagged;
    report.Flush();
    if (Status finished = FinishReadyFiles(*readyFiles, input.table.size(), meter); !finished) {
        return finished.error();
    }
    return ReviewOutputs{std::move(*reportFile), std::move(*readyFiles)};
}

// The ready files, the removal of an earlier run's further parts and the
// report all happen, or none does. The report goes in last: a run killed
// between two renames leaves new ready files beside the old report, never a
// missing file.
Status CommitFilesTogether(std::vector<TemporaryFile>& parts, TemporaryFile& reportFile,
                           std::span<const std::filesystem::path> leftovers,
                           const HeldFileWatch& heldFiles) {
    std::vector<TemporaryFile*> commit;
    for (TemporaryFile& part : parts) {
        commit.push_back(&part);
    }
    commit.push_back(&reportFile);
    return TemporaryFile::CommitTogether(commit, leftovers, heldFiles);
}

// Puts the ready files and the report in place, and removes the further
// ready files of an earlier run, which would be uploaded a second time.
Status CommitOutputs(const std::filesystem::path& folder, std::vector<TemporaryFile>& parts,
                     TemporaryFile& reportFile, ProgressMeter& meter, ReviewOutcome& outcome) {
    // One job at a time puts its files in a folder, so two reviews side by
    // side never leave one's ready files beside the other's report. Holding
    // the folder, we may also clear what killed runs left.
    const HeldFileWatch heldFiles = meter.HeldFiles();
    Expected<FolderLock> lock = AcquireForCommit(folder, meter, heldFiles);
    if (!lock) {
        return lock.error();
    }
    outcome.finishedInterruptedCommit = lock->FinishedInterruptedCommit();
    RemoveStaleTemporaryFiles(folder);
    Expected<std::vector<std::filesystem::path>> leftovers =
        FindLeftoverReadyFiles(folder, static_cast<std::int64_t>(parts.size()));
    if (!leftovers) {
        return AfterFinishedCommit(leftovers.error(), outcome.finishedInterruptedCommit);
    }
    if (Status committed = CommitFilesTogether(parts, reportFile, *leftovers, heldFiles);
        !committed) {
        return AfterFinishedCommit(committed.error(), outcome.finishedInterruptedCommit);
    }
    outcome.removedFiles = std::move(*leftovers);
    return Ok();
}

}  // namespace

// The whole job is one try block: running out of memory anywhere in it (a
// list too big for the machine) becomes an error like any other, and the
// temporary outputs go with the unwinding, so nothing is written.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  std::int64_t recordsPerFile, const JobControl& control) try {
    Expected<std::filesystem::path> folder = OutputFolderOf(inputPath);
    if (!folder) {
        return folder.error();
    }
    ProgressMeter meter(control);
    Expected<TinList> list = ReadTinList(inputPath, FieldBytes::kMaxBytes, &meter);
    if (!list) {
        return list.error();
    }
    InputList input(std::move(*list));
    ReviewOutcome outcome;
    outcome.reportFile = *folder / kReportFileName;
    outcome.totalRows = input.layout.totalRows;
    Expected<ReviewOutputs> outputs =
        WriteOutputs(input, inputPath, *folder, recordsPerFile, meter, outcome);
    if (!outputs) {
        return outputs.error();
    }
    if (Status committed =
            CommitOutputs(*folder, outputs->readyFiles, outputs->report, meter, outcome);
        !committed) {
        return committed.error();
    }
    return outcome;
} catch (const std::bad_alloc&) {
    return OutOfMemoryError("review", inputPath);
}

}  // namespace orrindale::review
