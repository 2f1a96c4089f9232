// Appending records, marking them and removing the marked ones.
#include "review/review_table.h"

#include <algorithm>
#include <utility>

namespace orrindale::review {
namespace {

// Moves the survivors of `list` to its front in order and cuts it short.
void KeepUnmarked(std::vector<std::string>& list, const DeleteList& marks) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!marks.Contains(i)) {
            if (kept != i) {
                list[kept] = std::move(list[i]);
            }
            ++kept;
        }
    }
    list.resize(kept);
}

}  // namespace

void ReviewTable::Append(std::string type, std::string tin, std::string name, std::string account) {
    TYPE_LIST.push_back(std::move(type));
    TIN_LIST.push_back(std::move(tin));
    NAME_LIST.push_back(std::move(name));
    ACCOUNT_LIST.push_back(std::move(account));
}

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

void RemoveMarkedRecords(ReviewTable& table, const DeleteList& DELETE_LIST, Report& Errors,
                         std::optional<std::string_view> removalLine) {
    if (DELETE_LIST.empty()) {
        return;
    }
    if (removalLine) {
        const std::vector<std::size_t> positions = DELETE_LIST.SortedPositions();
        for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
            Errors.WriteLineWithPosition(*removalLine, *it);
        }
    }
    KeepUnmarked(table.TYPE_LIST, DELETE_LIST);
    KeepUnmarked(table.TIN_LIST, DELETE_LIST);
    KeepUnmarked(table.NAME_LIST, DELETE_LIST);
    KeepUnmarked(table.ACCOUNT_LIST, DELETE_LIST);
}

}  // namespace orrindale::review
