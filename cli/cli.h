// orrindale-cli: the review and the results conversion without a window.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orrindale::cli {

// Exit statuses of orrindale-cli.
inline constexpr int kExitSuccess = 0;
// a file could not be read or written, a review left no record to upload, or
// a results file carried no result code
inline constexpr int kExitJobFailed = 1;
// no file named, an unknown command, or two files in one folder
inline constexpr int kExitUsage = 2;

// Runs the command line `args` (without the program name, file names in UTF-8
// on Windows), writing progress to `out` and warnings and errors to `err`.
// Returns the exit status. When `err` goes to a terminal `errColumns`
// characters wide, a job that runs longer than a second shows a progress line
// on `err` that fits it, cleared when the job ends; nothing: `err` is no
// terminal.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::optional<int> errColumns);

}  // namespace orrindale::cli
