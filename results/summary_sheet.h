// The Summary sheet: which results file, converted when, how many records;
// the records counted by result code with what to do about each; the rows of
// the payer's list as they came out, when the results were matched to one;
// and a chart of the nine codes. It prints on one page.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "base/error.h"
#include "results/convert_results.h"
#include "results_rows.h"
#include "workbook_layout.h"
#include "xlsx_workbook.h"

namespace orrindale::results {

struct SummaryFacts {
    std::string resultsName;  // the results file's name
    std::string date;         // of the conversion, as ConversionDate gives it
    const ResultTally& tally;
    const std::optional<ListMatch>& list;
};

// `date` as the Summary gives it: "March 7, 2024".
std::string ConversionDate(const std::tm& date);

// Starts the sheet "Summary" and writes it.
Status WriteSummarySheet(XlsxWorkbook& workbook, const Styles& styles, const SummaryFacts& facts);

}  // namespace orrindale::results
