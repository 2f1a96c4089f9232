// Step 3: the service takes TIN types 1 (EIN), 2 (SSN) and 3 (unknown) only.
#include <string_view>

#include "steps.h"

namespace orrindale::review {
namespace {

// "1", "2" or "3".
bool IsAcceptedTinType(std::string_view type) {
    return type.size() == 1 && type[0] >= '1' && type[0] <= '3';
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
