// Step 2: send every TIN to the service once, keeping its first record.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "review/steps.h"

namespace orrindale::review {

void RemoveDuplicateTins(ReviewTable& table, Report& Errors) {
    Errors.WriteLine("STEP 2. REMOVE DUPLICATE TINS.");
    Errors.WriteLine();

    // Pair each later occurrence with the first position of its TIN, in one
    // pass. The findings are ordered by that first position and, within one
    // TIN, by the later position: a stable sort on the first gives exactly that.
    struct Duplicate {
        std::size_t first;
        std::size_t later;
    };
    std::vector<Duplicate> duplicates;
    std::unordered_map<std::string_view, std::size_t> firstPosition;
    firstPosition.reserve(table.size());
    for (std::size_t j = 0; j < table.size(); ++j) {
        const auto [it, inserted] = firstPosition.try_emplace(table.TIN_LIST[j], j);
        if (!inserted) {
            duplicates.push_back({it->second, j});
        }
    }
    std::stable_sort(duplicates.begin(), duplicates.end(),
                     [](const Duplicate& a, const Duplicate& b) { return a.first < b.first; });

    DeleteList DELETE_LIST(table.size());
    for (const Duplicate& d : duplicates) {
        Errors.WriteLine("Line ", d.first, " - Identical TIN shows up again on line ", d.later,
                         ". Line ", d.later, " is removed.");
        DELETE_LIST.Mark(d.later);
    }

    if (DELETE_LIST.empty()) {
        Errors.WriteLine("No duplicate TINs were found in this list.");
    } else {
        // The map's keys point into TIN_LIST: it must not outlive this removal.
        firstPosition.clear();
        RemoveMarkedRecords(table, DELETE_LIST, Errors);
    }
    Errors.WriteLine();
}

}  // namespace orrindale::review
