// Fields of the review's records rewritten where they lie.
#include "field_list.h"

#include <cstring>

namespace orrindale::review {
void FieldList::Set(std::size_t i, std::string_view text) {
    FieldBytes& bytes = m_fields->bytes;
    FieldSlot& slot = m_fields->records[i][m_field];
    if (text.size() <= slot.length) {
        // memmove: the new text is often a part of the old one.
        if (!text.empty()) {
            std::memmove(bytes.data() + slot.offset, text.data(), text.size());
        }
    } else {
        slot.offset = static_cast<std::uint32_t>(bytes.Append(text));
    }
    slot.length = static_cast<std::uint32_t>(text.size());
}

}  // namespace orrindale::review
