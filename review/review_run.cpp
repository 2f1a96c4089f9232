// The review's outline: the list checked and read, the steps run with the
// report written around them and the ready files beside it, and the outputs
// committed together.
#include "review/review_run.h"

#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/counts.h"
#include "base/file_error.h"
#include "ready_files.h"
#include "report.h"
#include "review_in_parts.h"
#include "review_records.h"
#include "safe_output/atomic_file.h"
#include "safe_output/job_outline.h"
#include "safe_output/output_names.h"
#include "user_input/tin_list.h"

namespace orrindale::review {
namespace {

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

}  // namespace

std::string FlaggedRecordsLine(std::int64_t recordsFlagged) {
    return CountOf(static_cast<std::uint64_t>(recordsFlagged), "record", "records") +
           " may come back with an error code: see step 6 of Potential Errors.txt.";
}

Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  const JobControl& control) {
    return RunReview(inputPath, kMaxRecordsPerFile, control);
}

// The whole job is one try block: running out of memory anywhere in it (a
// list too big for the machine) becomes an error like any other, and the
// temporary outputs go with the unwinding, so nothing is written.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  std::int64_t recordsPerFile, const JobControl& control) try {
    // The commit would replace or delete a list that is one of the outputs.
    Expected<std::filesystem::path> folder =
        OutputFolderOf(inputPath, "review", "list", IsReviewOutputName);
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
    // The ready files, the removal of an earlier list's further parts (which
    // would be uploaded a second time) and the report: all, or none.
    const auto commit = [&](const HeldFileWatch& heldFiles) {
        return CommitReadyFilesAndReport(*folder, outputs->readyFiles, outputs->report, heldFiles,
                                         outcome.removedFiles);
    };
    if (Status committed =
            CommitJobOutputs(*folder, meter, commit, outcome.finishedInterruptedCommit);
        !committed) {
        return committed.error();
    }
    return outcome;
} catch (const std::bad_alloc&) {
    return OutOfMemoryError("review", inputPath);
}

}  // namespace orrindale::review
