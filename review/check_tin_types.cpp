// Step 3: the service takes TIN types 1 (EIN), 2 (SSN) and 3 (unknown) only.
#include <algorithm>
#include <array>
#include <string_view>

#include "review/steps.h"

namespace orrindale::review {
namespace {

constexpr std::array<std::string_view, 3> kAcceptedTinTypes = {"1", "2", "3"};

bool IsAcceptedTinType(std::string_view type) {
    return std::find(kAcceptedTinTypes.begin(), kAcceptedTinTypes.end(), type) !=
           kAcceptedTinTypes.end();
}

}  // namespace

void CheckTinTypes(ReviewTable& table, Report& Errors) {
    Errors.WriteLine("STEP 3. VERIFY TIN TYPE IS A 1 OR 2 OR 3.");
    Errors.WriteLine();

    DeleteList DELETE_LIST(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!IsAcceptedTinType(table.TYPE_LIST[i])) {
            Errors.WriteLine("Line ", i, " - Type is ", table.TYPE_LIST[i],
                             ", which is incorrect.");
            DELETE_LIST.Mark(i);
        }
    }

    if (DELETE_LIST.empty()) {
        Errors.WriteLine("All TIN types look fine.");
    } else {
        RemoveMarkedRecords(table, DELETE_LIST, Errors, "Line %i removed.");
    }
    Errors.WriteLine();
}

}  // namespace orrindale::review
