// The floor that the results conversion is measured against: the same
// workbook written with bare libxlsxwriter, then synced.
#pragma once

#include <string>

namespace orrindale::bench {

// Writes the workbook of the results file at `resultsPath` to `workbookPath`
// and syncs it; false when anything failed.
bool WriteFloorWorkbook(const std::string& resultsPath, const std::string& workbookPath);

}  // namespace orrindale::bench
