// Marking records and removing the marked ones.
#include "review_table.h"

#include <algorithm>
#include <array>

namespace orrindale::review {

bool DeleteList::Mark(std::size_t i) {
    if (m_marked[i]) {
        return false;
    }
    m_marked[i] = true;
    m_positions.push_back(i);
    return true;
}

std::vector<std::size_t> DeleteList::SortedPositions() const {
    std::vector<std::size_t> sorted = m_positions;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<std::size_t> RemoveMarkedRecords(ReviewTable& table, const DeleteList& deleteList) {
    if (deleteList.empty()) {
        return {};
    }
    std::vector<std::size_t> positions = deleteList.SortedPositions();
    auto& records = table.fields->records;
    // The records before the first removed one stay where they are.
    std::size_t kept = positions.front();
    auto removed = positions.begin();
    for (std::size_t i = kept; i < records.size(); ++i) {
        if (removed != positions.end() && *removed == i) {
            ++removed;
        } else {
            records[kept] = records[i];
            table.fields->tinForms[kept] = table.fields->tinForms[i];
            ++kept;
        }
    }
    records.resize(kept);
    table.fields->tinForms.resize(kept);
    return positions;
}

}  // namespace orrindale::review
