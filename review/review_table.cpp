// Appending records, marking them and removing the marked ones.
#include "review/review_table.h"

#include <algorithm>

namespace orrindale::review {

bool ReviewTable::Append(std::string_view type, std::string_view tin, std::string_view name,
                         std::string_view account) {
    if (!TYPE_LIST.HasRoomFor(type.size()) || !TIN_LIST.HasRoomFor(tin.size()) ||
        !NAME_LIST.HasRoomFor(name.size()) || !ACCOUNT_LIST.HasRoomFor(account.size())) {
        return false;
    }
    TYPE_LIST.Append(type);
    TIN_LIST.Append(tin);
    NAME_LIST.Append(name);
    ACCOUNT_LIST.Append(account);
    return true;
}

void ReviewTable::Reserve(std::size_t records, std::size_t bytes) {
    TYPE_LIST.Reserve(records, records);
    TIN_LIST.Reserve(records, records * 9);
    NAME_LIST.Reserve(records, bytes);
    ACCOUNT_LIST.Reserve(records, 0);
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
    const std::vector<std::size_t> positions = DELETE_LIST.SortedPositions();
    if (removalLine) {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
            Errors.WriteLineWithPosition(*removalLine, *it);
        }
    }
    for (FieldList* list :
         {&table.TYPE_LIST, &table.TIN_LIST, &table.NAME_LIST, &table.ACCOUNT_LIST}) {
        list->Remove(positions);
    }
}

}  // namespace orrindale::review
