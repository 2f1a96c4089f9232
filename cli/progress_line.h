// The line on the terminal that follows a long job, written over in place:
// "Converting results.txt: writing the workbook 45% (450,000 of 1,000,000
// lines)". What it says is worked out here; cli.cpp draws it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/job_progress.h"

namespace orrindale::cli {

// The line for `progress` of the job that `verb` names ("Reviewing",
// "Converting") on the file `fileName`, or, while the commit waits for a file
// that another program holds, the waiting text. The phase is named, with its
// share and its units when it has a measure. Never wider than `columns`
// characters less one (a line as wide as the terminal would wrap): the file's
// name gives way first, shortened in its middle, then the line is cut.
std::string ProgressText(std::string_view verb, std::string_view fileName,
                         const JobProgress& progress, const std::filesystem::path& waitingFor,
                         std::optional<int> columns);

// `text` (UTF-8) shortened to at most `width` characters by taking out its
// middle, which "..." stands in for; as it is when it fits.
std::string ShortenInMiddle(std::string_view text, std::size_t width);

}  // namespace orrindale::cli
