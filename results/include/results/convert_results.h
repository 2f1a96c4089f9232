// The results conversion: "Tin Match Results.xlsx" from the service's results file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/job_progress.h"
#include "common/output_names.h"

namespace orrindale::results {

// The workbook's name, which common/ knows too: a job of either kind may have
// to finish the commit of the other's outputs.
using orrindale::kWorkbookFileName;

struct ConversionOutcome {
    std::filesystem::path workbookFile;
    std::size_t rows = 0;  // data rows written below the header
    // The run first finished the commit that an earlier run in the folder
    // left half-way: callers say kFinishedInterruptedCommit.
    bool finishedInterruptedCommit = false;
    // Rows whose line carries a result code from 0 to 8; never 0, since a
    // file without any is refused.
    std::size_t rowsWithResultCode = 0;
    // Rows whose code says the TIN and name matched: 0, 6, 7 and 8.
    std::uint64_t matched = 0;
};

// `No line of "PATH" carries a result code from 0 to 8. Is it the results
// file that the service sent back?`: the start of the error of a conversion
// of `resultsFile` in which no line carries a code, which goes on with
// kNothingWritten.
std::string NoResultCodeMessage(const std::filesystem::path& resultsFile);
inline constexpr std::string_view kNothingWritten = "Nothing was written.";

// Converts the results file at `resultsFile` into the workbook beside it,
// replacing an earlier one only when the new one is complete. The file is
// read once, front to back, so it may be a pipe (though not one whose folder
// is a device's, "/dev/stdin"); the workbook itself, under any of its names,
// is refused before it is read. Errors: kNoFileChosen for an
// empty path, kCannotRead, kUnsupportedEncoding, kTooLarge, kPathUnresolvable,
// kNothingToWrite when no line carries a result code, kCannotWrite,
// kOutOfMemory; after any of them nothing was written.
Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile);

// The same, reporting its progress through `control` (reading, writing the
// workbook, checking it, the commit) and ending with kStopped, any earlier
// workbook as it was, when `control` asks to stop before the commit.
Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           const JobControl& control);

}  // namespace orrindale::results
