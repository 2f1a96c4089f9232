// The results conversion: "Tin Match Results.xlsx" from the service's results file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "common/error.h"

namespace orrindale::results {

inline constexpr std::string_view kWorkbookFileName = "Tin Match Results.xlsx";

struct ConversionOutcome {
    std::filesystem::path workbookFile;
    std::size_t rows = 0;  // data rows written below the header
    // The run first finished the commit that an earlier run in the folder
    // left half-way: callers say kFinishedInterruptedCommit.
    bool finishedInterruptedCommit = false;
};

// Converts the results file at `resultsFile` into the workbook beside it,
// replacing an earlier one only when the new one is complete. The file is
// read once, front to back, so it may be a pipe (though not one whose folder
// is a device's, "/dev/stdin"); the workbook itself, under any of its names,
// is refused before it is read. Errors: kNoFileChosen for an
// empty path, kCannotRead, kUnsupportedEncoding, kTooLarge, kPathUnresolvable,
// kCannotWrite, kOutOfMemory; after any of them nothing was written.
Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile);

}  // namespace orrindale::results
