// Placeholder until the workbook writer lands.
#include "results/convert_results.h"

namespace orrindale::results {

Expected<ConversionOutcome> ConvertResults(const std::filesystem::path& resultsFile) {
    if (resultsFile.empty()) {
        return Error{ErrorCode::kNoFileChosen, "Select a file first"};
    }
    return Error{ErrorCode::kCannotWrite, "The results conversion is not available yet."};
}

}  // namespace orrindale::results
