// One field of every record of the review's table, as a list (the TINs, say):
// a view of the list's fields (user_input/list_fields.h) that the steps read
// and rewrite.
#pragma once

#include <cstddef>
#include <string_view>

#include "user_input/list_fields.h"

namespace orrindale::review {

class FieldList {
public:
    // The field `field` (0 to 3) of the records in `fields`.
    FieldList(ListFields& fields, std::size_t field) : m_fields(&fields), m_field(field) {}

    // The field at position `i`; valid until the table is next changed.
    std::string_view operator[](std::size_t i) const {
        const FieldSlot& slot = m_fields->records[i][m_field];
        return {m_fields->bytes.data() + slot.offset, slot.length};
    }

    // Replaces the field at position `i`. A text no longer than the field is
    // written in its place; a longer one goes to the end of the bytes.
    void Set(std::size_t i, std::string_view text);

    std::size_t size() const { return m_fields->records.size(); }
    bool empty() const { return m_fields->records.empty(); }

private:
    ListFields* m_fields;
    std::size_t m_field;
};

}  // namespace orrindale::review
