// Reading the service's results file and writing "Tin Match Results.xlsx" beside it.
#include "results/convert_results.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/counts.h"
#include "base/file_error.h"
#include "conversion.h"
#include "kept_lines.h"
#include "list_match.h"
#include "list_sheets.h"
#include "platform/platform.h"
#include "result_lines.h"
#include "results_rows.h"
#include "review/list_review.h"
#include "safe_output/atomic_file.h"
#include "safe_output/folder.h"
#include "safe_output/job_outline.h"
#include "summary_sheet.h"
#include "user_input/text_reader.h"
#include "workbook_layout.h"
#include "xlsx_workbook.h"

namespace orrindale::results {
namespace {

constexpr std::string_view kSheetName = "TIN Matching Results";

Error TooLarge(const std::filesystem::path& resultsFile, std::uint64_t lines) {
    return Error{ErrorCode::kTooLarge,
                 Quoted(resultsFile) + " has " + WithThousands(lines) + " lines, more than the " +
                     WithThousands(kMaxDataRows) +
                     " rows a worksheet holds below its header. Split it into smaller files "
                     "and convert each one."};
}

// Lines whose code says the TIN and name matched the IRS records: 0, and 6
// to 8 (matched after the service looked further).
std::uint64_t MatchedLines(const ResultTally& tally) {
    return tally.byCode[0] + tally.byCode[6] + tally.byCode[7] + tally.byCode[8];
}

// The list to match the results to, read and reviewed in memory. Refused
// when it is the workbook or the results file, when it holds nothing that
// the review would send, and when its rows are more than a sheet holds.
Expected<review::ReviewedList> ReviewList(const std::filesystem::path& list,
                                          const std::filesystem::path& resultsFile,
                                          const std::filesystem::path& workbookFile,
                                          ProgressMeter& meter) {
    const std::string refused = "Could not match the results to " + Quoted(list) + ": ";
    if (InCaseOf(PathText(list.filename()), kWorkbookFileName) == kWorkbookFileName ||
        platform::SameFile(list, workbookFile)) {
        return Error{ErrorCode::kCannotRead,
                     refused +
                         "it is a workbook that a conversion writes, not a list. Choose "
                         "the list that was reviewed for these results."};
    }
    if (platform::SameFile(list, resultsFile)) {
        return Error{ErrorCode::kCannotRead,
                     refused +
                         "it is the results file itself. Choose the list that was reviewed "
                         "for these results."};
    }
    Expected<review::ReviewedList> reviewed = review::ReviewListInMemory(list, &meter);
    if (!reviewed) {
        return reviewed.error();
    }
    if (reviewed->RowCount() == 0) {
        return Error{ErrorCode::kCannotRead,
                     refused +
                         "it holds no record. Choose the list that was reviewed for these "
                         "results."};
    }
    if (reviewed->SentCount() == 0) {
        return Error{ErrorCode::kCannotRead,
                     refused +
                         "the review would send none of its rows, so it can't be the list "
                         "that was reviewed for these results. Choose that list."};
    }
    if (reviewed->RowCount() > kMaxDataRows) {
        return Error{ErrorCode::kTooLarge,
                     refused + "it has " + WithThousands(reviewed->RowCount()) +
                         " rows, more than the " + WithThousands(kMaxDataRows) +
                         " rows a worksheet holds below its header. Split it into smaller "
                         "files, as its results came back, and match each part's results to its "
                         "own part."};
    }
    return reviewed;
}

// What the phases of one conversion share: the results file and its lines,
// the list to match them to, and what the conversion has found so far.
struct Conversion {
    const std::filesystem::path& resultsFile;
    ResultLines& lines;
    RowMaker makeRow;
    ProgressMeter& meter;
    ConversionOutcome& outcome;
    const std::filesystem::path& listFile;
    const review::ReviewedList* list;  // none without a list
};

// The header row comes first but depends on every line (is there an account
// number anywhere?), so the file is read through before any row is written.
Status SurveyLines(const Conversion& conversion) {
    ResultLines& lines = conversion.lines;
    if (Status surveyed = lines.Survey(conversion.makeRow, &conversion.meter); !surveyed) {
        return surveyed;
    }
    if (lines.Count() > kMaxDataRows) {
        return TooLarge(conversion.resultsFile, lines.Count());
    }
    // Checked before a workbook is begun, so that a wrong file chosen never
    // takes the place of a good workbook.
    if (!lines.AnyResultCode()) {
        return Error{ErrorCode::kNothingToWrite, NoResultCodeMessage(conversion.resultsFile) + " " +
                                                     std::string(kNothingWritten)};
    }
    return lines.Rewind();
}

// Where each line's answer goes besides the results sheet: to the row of the
// list it answers, or, without a list, among the lines to follow up.
struct Answers {
    ResultTally tally;
    std::optional<ListMatcher> matcher;
    std::array<KeptLines, kResultCodeCount> followUp;

    void Take(std::string_view line, const ResultRow& cells) {
        tally.Add(cells);
        if (!cells.code) {
            return;
        }
        if (matcher) {
            matcher->Take(line, *cells.code);
        } else if (MeaningOfCode(*cells.code).needsFollowUp) {
            followUp[*cells.code].Add(line);
        }
    }
};

// One row a line, each answer taken into `answers` and counted in the outcome.
Status WriteResultRows(XlsxWorkbook& workbook, const Styles& styles, const Conversion& conversion,
                       Answers& answers, SheetProgress& progress) {
    ConversionOutcome& outcome = conversion.outcome;
    const bool withAccount = conversion.lines.AnyAccountNumber();
    std::string line;
    while (conversion.lines.ReadLine(line)) {
        if (outcome.rows == kMaxDataRows) {
            // The file grew since it was surveyed.
            std::uint64_t count = outcome.rows + 1;
            while (conversion.lines.ReadLine(line)) {
                ++count;
            }
            return TooLarge(conversion.resultsFile, count);
        }
        ++outcome.rows;
        const auto row = static_cast<std::uint32_t>(outcome.rows);
        const ResultRow cells = conversion.makeRow(line);
        if (Status written = WriteResultRow(workbook, styles, row, cells, withAccount); !written) {
            return written;
        }
        answers.Take(line, cells);
        if (cells.code) {
            ++outcome.rowsWithResultCode;
        }
        if (!progress.Tick()) {
            return StoppedError();
        }
    }
    if (conversion.lines.Failure()) {
        return *conversion.lines.Failure();
    }
    return Ok();
}

// The results sheet, whose header is begun with the workbook: its rows, and
// its layout.
Status WriteResultsSheet(XlsxWorkbook& workbook, const Styles& styles, const Conversion& conversion,
                         Answers& answers, SheetProgress& progress) {
    const auto allColumns = ResultColumns();
    const std::span<const Column> columns =
        std::span(allColumns)
            .first(conversion.lines.AnyAccountNumber() ? allColumns.size() : kAccountColumn);
    if (Status written = WriteHeaders(workbook, styles, columns); !written) {
        return written;
    }
    if (Status written = WriteResultRows(workbook, styles, conversion, answers, progress);
        !written) {
        return written;
    }
    if (Status set = SetWidths(workbook, columns); !set) {
        return set;
    }
    return FinishTable(workbook, static_cast<std::uint32_t>(conversion.outcome.rows),
                       static_cast<std::uint16_t>(columns.size() - 1), true);
}

std::string TodaysDate() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    return ConversionDate(platform::LocalTime(now));
}

// The results sheet, "Your List" with a list, the Summary and "Follow-up",
// into a workbook already created.
Status WriteSheets(XlsxWorkbook& workbook, const Conversion& conversion) {
    Expected<Styles> styles = AddStyles(workbook);
    if (!styles) {
        return styles.error();
    }
    const std::uint64_t listRows = conversion.list != nullptr ? conversion.list->RowCount() : 0;
    if (!conversion.meter.Enter(JobPhase::kWritingWorkbook, conversion.lines.Count() + listRows +
                                                                conversion.lines.FollowUpCount())) {
        return StoppedError();
    }
    SheetProgress progress{conversion.meter};
    Answers answers;
    if (conversion.list != nullptr) {
        answers.matcher.emplace(*conversion.list);
    }
    if (Status written = WriteResultsSheet(workbook, *styles, conversion, answers, progress);
        !written) {
        return written;
    }
    ConversionOutcome& outcome = conversion.outcome;
    outcome.matched = MatchedLines(answers.tally);
    std::optional<ListSheetSource> source;
    if (answers.matcher) {
        source.emplace(ListSheetSource{conversion.listFile, *conversion.list, *answers.matcher,
                                       conversion.makeRow});
        if (Status written = WriteYourListSheet(workbook, *styles, *source, progress); !written) {
            return written;
        }
        outcome.list = answers.matcher->Counts(conversion.listFile, outcome.rowsWithResultCode);
    }
    const SummaryFacts facts{PathText(conversion.resultsFile.filename()), TodaysDate(),
                             answers.tally, outcome.list};
    if (Status written = WriteSummarySheet(workbook, *styles, facts); !written) {
        return written;
    }
    if (source) {
        return WriteListFollowUpSheet(workbook, *styles, *source, progress);
    }
    return WriteFollowUpSheet(workbook, *styles, answers.followUp,
                              conversion.lines.AnyAccountNumber(), conversion.makeRow, progress);
}

// Writes the whole workbook into `output` and closes it.
// Writes the whole workbook into `output` and closes it. The workbook is
// left in `workbook`, for a conversion that was stopped to finish out of sight.
Status WriteWorkbook(const TemporaryFile& output, const std::filesystem::path& folder,
                     const Conversion& conversion, std::optional<XlsxWorkbook>& workbook) {
    Expected<XlsxWorkbook> created = XlsxWorkbook::Create({
        .file = output.Path(),
        .scratchFolder = folder,
        .shownAs = conversion.outcome.workbookFile,
        .sheetName = std::string(kSheetName),
    });
    if (!created) {
        return created.error();
    }
    workbook.emplace(std::move(*created));
    if (Status written = WriteSheets(*workbook, conversion); !written) {
        return written;
    }
    ProgressMeter& meter = conversion.meter;
    if (!meter.Enter(JobPhase::kPackingWorkbook)) {
        return StoppedError();
    }
    PackWatch watch;
    bool measured = false;
    watch.progress = [&meter, &measured](std::uint64_t packed, std::uint64_t expected) {
        if (!std::exchange(measured, true)) {
            (void)meter.Enter(JobPhase::kPackingWorkbook, expected);
        }
        // The guess may fall short: the bar waits at its end meanwhile.
        (void)meter.Update(std::min(packed, expected - 1));
    };
    watch.goOn = [&meter] { return !meter.StopRequested(); };
    bool checkMeasured = false;
    watch.checking = [&meter, &checkMeasured](std::uint64_t done, std::uint64_t total) {
        if (!std::exchange(checkMeasured, true)) {
            (void)meter.Enter(JobPhase::kCheckingWorkbook, total);
        }
        (void)meter.Update(done);
    };
    watch.packed = [&meter] { (void)meter.Enter(JobPhase::kCheckingWorkbook); };
    if (Status closed = workbook->Close(watch); !closed) {
        return closed;
    }
    return meter.StopRequested() ? StoppedError() : Ok();
}

// A conversion stopped with its workbook begun: the library packs what it was
// given out of sight (it can't drop a workbook), then the temporary file goes.
// Handed to the caller that takes such work, so that the stop is seen at once;
// done here otherwise.
void LeaveToFinish(const JobControl& control, XlsxWorkbook workbook, TemporaryFile output) {
    struct Leftover {
        TemporaryFile output;  // goes second, once the library is done with its name
        XlsxWorkbook workbook;
    };
    auto leftover = std::make_shared<Leftover>(Leftover{std::move(output), std::move(workbook)});
    std::function<void()> work = [leftover]() mutable { leftover.reset(); };
    if (control.leaveBehind) {
        control.leaveBehind(std::move(work));
    } else {
        work();
    }
}

Expected<ConversionOutcome> RunConversion(const std::filesystem::path& resultsFile,
                                          RowMaker makeRow, const JobControl& control,
                                          const ConversionOptions& options) {
    // The commit would replace a results file that is the workbook itself.
    Expected<std::filesystem::path> folder =
        OutputFolderOf(resultsFile, "convert", "results file", [](std::string_view name) {
            return InCaseOf(name, kWorkbookFileName) == kWorkbookFileName;
        });
    if (!folder) {
        return folder.error();
    }
    ConversionOutcome outcome;
    outcome.workbookFile = *folder / kWorkbookFileName;
    ProgressMeter meter(control);
    // The list is read in full before anything is written, so that a list
    // that can't be used costs nothing.
    std::optional<review::ReviewedList> list;
    if (!options.list.empty()) {
        Expected<review::ReviewedList> reviewed =
            ReviewList(options.list, resultsFile, outcome.workbookFile, meter);
        if (!reviewed) {
            return reviewed.error();
        }
        list.emplace(std::move(*reviewed));
    }
    // The file is opened before anything is written, so that a file that
    // can't be read leaves no trace.
    Expected<ResultLines> lines = ResultLines::Open(resultsFile, outcome.workbookFile);
    if (!lines) {
        return lines.error();
    }
    // The library writes the new workbook by name into the temporary file,
    // which replaces the earlier workbook only once it is complete.
    Expected<TemporaryFile> output = TemporaryFile::CreateBeside(outcome.workbookFile);
    if (!output) {
        return output.error();
    }
    output->CloseStream();
    const Conversion conversion{
        resultsFile, *lines, makeRow, meter, outcome, options.list, list ? &*list : nullptr};
    if (Status surveyed = SurveyLines(conversion); !surveyed) {
        return surveyed.error();
    }
    std::optional<XlsxWorkbook> workbook;
    if (Status written = WriteWorkbook(*output, *folder, conversion, workbook); !written) {
        if (written.error().code == ErrorCode::kStopped && workbook) {
            LeaveToFinish(control, std::move(*workbook), std::move(*output));
        }
        return written.error();
    }
    // The workbook goes in while no other job is putting files in this folder.
    const auto commit = [&output](const HeldFileWatch& heldFiles) {
        return output->Commit(heldFiles);
    };
    if (Status committed =
            CommitJobOutputs(*folder, meter, commit, outcome.finishedInterruptedCommit);
        !committed) {
        return committed.error();
    }
    return outcome;
}

}  // namespace

std::string NoResultCodeMessage(const std::filesystem::path& resultsFile) {
    return "No line of " + Quoted(resultsFile) +
           " carries a result code from 0 to 8. Is it the results file that the service sent "
           "back?";
}

std::string ConversionStatus(std::uint64_t records, std::uint64_t matched) {
    // A share to one decimal, rounded half up; an empty file matched 0.0%.
    const std::uint64_t tenths = records == 0 ? 0 : (matched * 2000 / records + 1) / 2;
    return std::string(kWorkbookFileName) + ": " + WithThousands(records) + " records, " +
           WithThousands(matched) + " matched (" + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10) + "%).";
}

std::string ListMatchStatus(const ListMatch& list) {
    return WithThousands(list.matched) + " rows of " + PathText(list.listFile.filename()) +
           " matched, " + WithThousands(list.notSent) + " not sent, " +
           WithThousands(list.withoutAnswer) + " without an answer.";
}

std::string UnmatchedListMessage(const ListMatch& list, const std::filesystem::path& resultsFile) {
    return "Only " + WithThousands(list.matched) + " of " + WithThousands(list.rows) + " rows of " +
           Quoted(list.listFile) + " are in " + Quoted(resultsFile) +
           ". Is it the list that was reviewed for these results?";
}

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           RowMaker makeRow, const JobControl& control,
                                           const ConversionOptions& options) {
    // Memory can run out on any line; whatever was begun is thrown away as
    // the stack unwinds, so nothing is written.
    try {
        return RunConversion(resultsFile, makeRow, control, options);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryError("convert", resultsFile);
    }
}

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           const ConversionOptions& options,
                                           const JobControl& control) {
    return ConvertResults(resultsFile, MakeResultRow, control, options);
}

}  // namespace orrindale::results
