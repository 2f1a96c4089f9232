// The results conversion with its line-to-row step passed in: ConvertResults
// of one argument passes MakeResultRow, and other callers may pass a step of
// their own (one that fails as a machine short of memory would, say).
#pragma once

#include <filesystem>
#include <string_view>

#include "results/convert_results.h"
#include "results_rows.h"

namespace orrindale::results {

// ConvertResults(resultsFile, options), each line made into its row by `makeRow`.
Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           RowMaker makeRow, const JobControl& control = {},
                                           const ConversionOptions& options = {});

}  // namespace orrindale::results
