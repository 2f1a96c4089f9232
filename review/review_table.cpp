// Appending records, marking them and removing the marked ones.
#include "review_table.h"

#include <algorithm>
#include <array>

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
    FieldBytes& bytes = fields->bytes;
    if (size() >= kMaxRecords ||
        !bytes.HasRoomFor(type.size() + tin.size() + name.size() + account.size())) {
        return false;
    }
    // Every position first: copying a field from elsewhere may move the
    // block, and with it the fields that lie in it.
    const std::array<std::string_view, TableFields::kFields> texts = {type, tin, name, account};
    std::array<std::size_t, TableFields::kFields> positions{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        positions[k] = bytes.PositionOf(texts[k]);
    }
    const TinForm form = FormOfTin(tin);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (positions[k] == SIZE_MAX) {
            positions[k] = bytes.Append(texts[k]);
        }
    }
    // Filled where it lies: a record built aside and copied in costs a
    // stalled load on every append.
    TableFields::Record& record = fields->records.emplace_back();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        record[k].offset = static_cast<std::uint32_t>(positions[k]);
        record[k].length = static_cast<std::uint32_t>(texts[k].size());
    }
    tinForms.push_back(form);
    return true;
}

void ReviewTable::Reserve(std::size_t records) {
    fields->records.reserve(size() + records);
    tinForms.reserve(size() + records);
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
    auto& records = table.fields->records;
    // The records before the first removed one stay where they are.
    std::size_t kept = positions.front();
    auto removed = positions.begin();
    for (std::size_t i = kept; i < records.size(); ++i) {
        if (removed != positions.end() && *removed == i) {
            ++removed;
        } else {
            records[kept] = records[i];
            table.tinForms[kept] = table.tinForms[i];
            ++kept;
        }
    }
    records.resize(kept);
    table.tinForms.resize(kept);
    return positions;
}

}  // namespace orrindale::review
