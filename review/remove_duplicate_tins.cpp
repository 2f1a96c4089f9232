// Step 2: send every TIN to the service once, keeping its first record.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "steps.h"

namespace orrindale::review {
namespace {

// The first position of each TIN seen so far: an open-addressing hash table
// of positions into tins, a few bytes per record. Against a reserved
// std::unordered_map<std::string_view, std::size_t>, a whole review by
// orrindale-cli (Release build) runs 13% fewer instructions on a
// 100,000-record list and 15% fewer on a 1,000,000-record list (this step
// alone: 67% and 74% fewer), measured with valgrind --tool=callgrind, and
// takes 78% fewer page faults on the larger list (/usr/bin/time): the map
// allocates a node per TIN.
class FirstPositionIndex {
public:
    explicit FirstPositionIndex(const FieldList& tins) : m_tins(tins) {
        // At most three quarters full, so that probe runs stay short.
        std::size_t capacity = 16;
        while (capacity * 3 < tins.size() * 4) {
            capacity *= 2;
        }
        m_slots.assign(capacity, kEmpty);
    }

    // The first position of the TIN at `position`: `position` itself when
    // the TIN is seen for the first time.
    std::size_t FirstOf(std::size_t position) {
        const std::string_view tin = m_tins[position];
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(tin)&mask;;
             slot = (slot + 1) & mask) {
            if (m_slots[slot] == kEmpty) {
                m_slots[slot] = static_cast<std::uint32_t>(position);
                return position;
            }
            if (m_tins[m_slots[slot]] == tin) {
                return m_slots[slot];
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    const FieldList& m_tins;
    std::vector<std::uint32_t> m_slots;
};

}  // namespace

void RemoveDuplicateTins(ReviewTable& table, Report& report) {
    report.WriteLine("STEP 2. REMOVE DUPLICATE TINS.");
    report.WriteLine();

    // Pair each later occurrence with the first position of its TIN, in one
    // pass. The findings are ordered by that first position and, within one
    // TIN, by the later position: a stable sort on the first gives exactly that.
    struct Duplicate {
        std::size_t first;
        std::size_t later;
    };
    std::vector<Duplicate> duplicates;
    {
        FirstPositionIndex index(table.tins);
        for (std::size_t j = 0; j < table.size(); ++j) {
            if (const std::size_t first = index.FirstOf(j); first != j) {
                duplicates.push_back({first, j});
            }
        }
    }
    std::stable_sort(duplicates.begin(), duplicates.end(),
                     [](const Duplicate& a, const Duplicate& b) { return a.first < b.first; });

    DeleteList deleteList(table.size());
    for (const Duplicate& d : duplicates) {
        report.WriteLine("Line ", d.first, " - Identical TIN shows up again on line ", d.later,
                         ". Line ", d.later, " is removed.");
        deleteList.Mark(d.later);
    }

    if (deleteList.empty()) {
        report.WriteLine("No duplicate TINs were found in this list.");
    } else {
        RemoveMarkedRecords(table, deleteList);
    }
    report.WriteLine();
}

}  // namespace orrindale::review
