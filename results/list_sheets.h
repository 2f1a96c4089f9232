// The sheets that say what to do about each record: "Your List", the payer's
// own list row for row with what became of each row, and "Follow-up", only
// the records that need something done, grouped by result code.
#pragma once

#include <array>
#include <cstdint>

#include "base/error.h"
#include "base/job_progress.h"
#include "kept_lines.h"
#include "list_match.h"
#include "results_rows.h"
#include "review/list_review.h"
#include "workbook_layout.h"
#include "xlsx_workbook.h"

namespace orrindale::results {

// The sheets' rows counted into the job's progress.
struct SheetProgress {
    ProgressMeter& meter;
    std::uint64_t done = 0;

    bool Tick() { return meter.Tick(++done); }
};

// What a sheet of the list's rows is written from.
struct ListSheetSource {
    const std::filesystem::path& listFile;
    const review::ReviewedList& list;
    const ListMatcher& matcher;
    RowMaker makeRow;
};

// Starts the sheet "Your List" and writes it: every row of the list with its
// own cells, then SENT AS, RESULT and WHAT TO DO; below them, under "Not in
// your list", the results lines that match no row. Fails with kTooLarge when
// the rows are more than a sheet holds, and with kStopped on request.
Status WriteYourListSheet(XlsxWorkbook& workbook, const Styles& styles,
                          const ListSheetSource& source, SheetProgress& progress);

// Starts the sheet "Follow-up" with the list's rows whose answer needs
// something done (and the lines not in the list that need it), laid out as
// on "Your List", grouped by result code.
Status WriteListFollowUpSheet(XlsxWorkbook& workbook, const Styles& styles,
                              const ListSheetSource& source, SheetProgress& progress);

// Starts the sheet "Follow-up" without a list: the lines of each code that
// needs something done (`linesByCode`, by code), with the columns of the
// results sheet (ACCOUNT NUMBER when `withAccount`) and WHAT TO DO.
Status WriteFollowUpSheet(XlsxWorkbook& workbook, const Styles& styles,
                          const std::array<KeptLines, kResultCodeCount>& linesByCode,
                          bool withAccount, RowMaker makeRow, SheetProgress& progress);

}  // namespace orrindale::results
