// Declares what convert_results.cpp defines beside the public ConvertResults:
// the conversion with its line-to-row step passed in. ConvertResults passes
// MakeResultRow; tests pass a step of their own (one that fails as a machine
// short of memory would, say).
#pragma once

#include <filesystem>
#include <string_view>

#include "results/convert_results.h"
#include "results_rows.h"

namespace orrindale::results {

// ConvertResults(resultsFile, options, control), each line made into its row
// by `makeRow`.
Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                           RowMaker makeRow, const JobControl& control = {},
                                           const ConversionOptions& options = {});

}  // namespace orrindale::results
