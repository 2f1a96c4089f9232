// The results conversion: "Tin Match Results.xlsx" from the service's results file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/job_progress.h"
#include "safe_output/output_names.h"

namespace orrindale::results {

// The workbook's name, which safe_output/ knows too: a job of either kind may have
// to finish the commit of the other's outputs.
using orrindale::kWorkbookFileName;

// How the rows of the payer's list came out, when the results were matched
// to it. Every row is one of matched, notSent and withoutAnswer.
struct ListMatch {
    std::filesystem::path listFile;
    std::uint64_t rows = 0;            // rows of the list, a heading row not counted
    std::uint64_t matched = 0;         // rows that a line of the results answers
    std::uint64_t notSent = 0;         // rows that the review removes
    std::uint64_t withoutAnswer = 0;   // rows sent but answered by no line of these results
    std::uint64_t linesNotInList = 0;  // lines with a result code that match no row
    // Fewer than half of the rows that could have matched did: callers warn
    // (UnmatchedListMessage), the workbook written all the same.
    bool mostlyUnmatched = false;
};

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
    // With a list to match the results to (ConversionOptions::list).
    std::optional<ListMatch> list;
};

struct ConversionOptions {
    // The payer's list that was reviewed for these results, in any form that
    // the review reads, to match the results back to: the workbook then gets
    // the sheet "Your List", and its Follow-up sheet the list's own columns.
    // Empty: none.
    std::filesystem::path list;
};

// What the user is told of a conversion that went through:
// "Tin Match Results.xlsx: 1,234 records, 1,100 matched (89.1%)." The share is
// to one decimal, rounded half up; a file of no records matched 0.0%.
std::string ConversionStatus(std::uint64_t records, std::uint64_t matched);

// And of the list it was matched to: "5,000 rows of NAME matched, 12 not
// sent, 3 without an answer.", NAME the list's file name.
std::string ListMatchStatus(const ListMatch& list);

// `Only 12 of 5,000 rows of "LIST" are in "RESULTS". Is it the list that was
// reviewed for these results?`, for a list whose rows are mostly unmatched.
std::string UnmatchedListMessage(const ListMatch& list, const std::filesystem::path& resultsFile);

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
// is refused before it is read. With a list (`options.list`), the results are
// matched to it: the list is read and reviewed in memory, before anything is
// written, and refused when it is the workbook (under any of its names) or
// the results file itself, holds no record, or has no row that the review
// would send. Reports its progress through `control` (reading, writing the
// workbook, checking it, the commit) and ends with kStopped, any earlier
// workbook as it was, when `control` asks to stop before the commit. Errors:
// kNoFileChosen for an empty path, kCannotRead, kUnsupportedEncoding,
// kTooLarge, kPathUnresolvable, kNothingToWrite when no line carries a result
// code, kCannotWrite, kOutOfMemory, and those of review::RunReview's reading
// of the list; after any of them nothing was written.
Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           const ConversionOptions& options,
                                           const JobControl& control);

}  // namespace orrindale::results
