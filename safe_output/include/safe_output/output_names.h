// The names of the files that Orrindale writes into a folder: the review's
// ready files and report, and the conversion's workbook. Both jobs take them
// from here, and so does the commit journal, which any job may find and must
// trust with these files alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orrindale {

inline constexpr std::string_view kReadyFileName = "Ready for TIN Match.txt";
// What the names of every ready file begin with.
inline constexpr std::string_view kReadyFileStem = "Ready for TIN Match";
inline constexpr std::string_view kReportFileName = "Potential Errors.txt";
inline constexpr std::string_view kWorkbookFileName = "Tin Match Results.xlsx";

// The name of ready file `part` (counting from 1): "Ready for TIN Match.txt"
// for the first, "Ready for TIN Match 2.txt" for the second and so on.
std::string ReadyFileName(std::int64_t part);

// True for the names of ready files: "Ready for TIN Match.txt", and
// "Ready for TIN Match N.txt" with N a decimal number of 2 or more, written
// without leading zeros.
bool IsReadyFileName(std::string_view name);

// True for the name of an output of either job, spelled exactly as the job
// spells it: a ready file, the report or the workbook.
bool IsOwnOutputName(std::string_view name);

// True for the name of a temporary file, or a kept copy, of such an output:
// "<output name>.<8 hex digits>.tmp".
bool IsOwnTemporaryName(std::string_view name);

}  // namespace orrindale
