// Step 3: the service takes TIN types 1 (EIN), 2 (SSN) and 3 (unknown) only.
#include <algorithm>
#include <array>
#include <string_view>

#include "steps.h"

namespace orrindale::review {
namespace {

constexpr std::array<std::string_view, 3> kAcceptedTinTypes = {"1", "2", "3"};

bool IsAcceptedTinType(std::string_view type) {
    return std::find(kAcceptedTinTypes.begin(), kAcceptedTinTypes.end(), type) !=
           kAcceptedTinTypes.end();
}

}  // namespace

void CheckTinTypes(ReviewTable& table, Report& report) {
    report.WriteLine("STEP 3. VERIFY TIN TYPE IS A 1 OR 2 OR 3.");
    report.WriteLine();

    DeleteList deleteList(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!IsAcceptedTinType(table.types[i])) {
            report.WriteLine("Line ", i, " - Type is ", table.types[i], ", which is incorrect.");
            deleteList.Mark(i);
        }
    }

    if (deleteList.empty()) {
        report.WriteLine("All TIN types look fine.");
    } else {
        report.WriteLinesHighestFirst("Line %i removed.", RemoveMarkedRecords(table, deleteList));
    }
    report.WriteLine();
}

}  // namespace orrindale::review
