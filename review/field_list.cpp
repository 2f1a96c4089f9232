// Field storage for the review's record lists.
#include "field_list.h"

#include <algorithm>
#include <cstring>

namespace orrindale::review {

void FieldList::Reserve(std::size_t fields, std::size_t bytes) {
    m_slots.reserve(fields);
    m_bytes.reserve(bytes);
}

void FieldList::Append(std::string_view text) {
    m_slots.push_back(
        {static_cast<std::uint32_t>(m_bytes.size()), static_cast<std::uint32_t>(text.size())});
    m_bytes.append(text);
}

void FieldList::Set(std::size_t i, std::string_view text) {
    Slot& slot = m_slots[i];
    if (text.size() <= slot.length) {
        // memmove: the new text is often a part of the old one.
        std::memmove(m_bytes.data() + slot.offset, text.data(), text.size());
    } else {
        // Appending may move the buffer, and the text may lie in it.
        const std::string copy(text);
        slot.offset = static_cast<std::uint32_t>(m_bytes.size());
        m_bytes.append(copy);
    }
    slot.length = static_cast<std::uint32_t>(text.size());
}

void FieldList::Remove(const std::vector<std::size_t>& positions) {
    // Move each run of survivors down in one piece: one pass over the list,
    // however many fields go.
    auto kept =
        m_slots.begin() + static_cast<std::ptrdiff_t>(positions.empty() ? size() : positions[0]);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const std::size_t runBegin = positions[k] + 1;
        const std::size_t runEnd = k + 1 < positions.size() ? positions[k + 1] : size();
        kept = std::copy(m_slots.begin() + static_cast<std::ptrdiff_t>(runBegin),
                         m_slots.begin() + static_cast<std::ptrdiff_t>(runEnd), kept);
    }
    m_slots.erase(kept, m_slots.end());
}

}  // namespace orrindale::review
