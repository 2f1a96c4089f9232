// The conversion as a caller that shows no progress and never stops it runs
// it, as most tests do. The programs always hand a job its JobControl, so the
// library takes one; this plain call lives with the tests.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/job_progress.h"
#include "results/convert_results.h"

namespace orrindale::results {

inline Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                                  const ConversionOptions& options = {}) {
    return ConvertResults(resultsFile, options, JobControl{});
}

// The same with its progress reported, and a stop heeded, through `control`.
inline Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile,
                                                  const JobControl& control) {
    return ConvertResults(resultsFile, ConversionOptions{}, control);
}

}  // namespace orrindale::results
