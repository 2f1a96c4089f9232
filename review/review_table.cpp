// Appending records, marking them and removing the marked ones.
#include "review_table.h"

#include <algorithm>

namespace orrindale::review {

TinForm FormOfTin(std::string_view tin) {
    const auto digits = [tin](std::size_t from, std::size_t count) {
        return std::all_of(tin.begin() + static_cast<std::ptrdiff_t>(from),
                           tin.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (tin.size() == 10 && tin[2] == '-' && digits(0, 2) && digits(3, 7)) {
        return TinForm::kEin;
    }
    if (tin.size() == 11 && tin[3] == '-' && tin[6] == '-' && digits(0, 3) && digits(4, 2) &&
        digits(7, 4)) {
        return TinForm::kSsn;
    }
    return TinForm::kOther;
}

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
    tinForms.push_back(FormOfTin(tin));
    return true;
}

void ReviewTable::Reserve(std::size_t records, std::size_t bytes) {
    types.Reserve(records, records);
    tins.Reserve(records, records * 9);
    names.Reserve(records, bytes);
    accounts.Reserve(records, 0);
    tinForms.reserve(records);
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
    std::size_t kept = 0;
    auto removed = positions.begin();
    for (std::size_t i = 0; i < table.tinForms.size(); ++i) {
        if (removed != positions.end() && *removed == i) {
            ++removed;
        } else {
            table.tinForms[kept++] = table.tinForms[i];
        }
    }
    table.tinForms.resize(kept);
    return positions;
}

}  // namespace orrindale::review
