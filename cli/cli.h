// orrindale-cli: the review and the results conversion without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orrindale::cli {

// Exit statuses of orrindale-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitJobFailed = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;      // no file named, or an unknown command

// Runs the command line `args` (without the program name), writing progress to
// `out` and warnings and errors to `err`. Returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orrindale::cli
