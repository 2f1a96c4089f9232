// Appending records, marking them and removing the marked ones.
#include "review_table.h"

#include <algorithm>

namespace orrindale::review {

bool ReviewTable::Append(std::string_view type, std::string_view tin, std::string_view name,
                         std::string_view account) {
    if (size() >= kMaxRecords || !types.HasRoomFor(type.size()) || !tins.HasRoomFor(tin.size()) ||
        !names.HasRoomFor(name.size()) || !accounts.HasRoomFor(account.size())) {
        return false;
    }
    types.Append(type);
    tins.Append(tin);
    names.Append(name);
    accounts.Append(account);
    return true;
}

void ReviewTable::Reserve(std::size_t records, std::size_t bytes) {
    types.Reserve(records, records);
    tins.Reserve(records, records * 9);
    names.Reserve(records, bytes);
    accounts.Reserve(records, 0);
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

std::vector<std::size_t> RemoveMarkedRecords(ReviewTable& table, const DeleteList& deleteList) {
    if (deleteList.empty()) {
        return {};
    }
    std::vector<std::size_t> positions = deleteList.SortedPositions();
    for (FieldList* list : {&table.types, &table.tins, &table.names, &table.accounts}) {
        list->Remove(positions);
    }
    return positions;
}

}  // namespace orrindale::review
