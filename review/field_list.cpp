// Field storage for the review's records.
#include "field_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace orrindale::review {
namespace {

// A field's position and length are kept in 32 bits each.
constexpr std::size_t kAddressable = UINT32_MAX;

}  // namespace

FieldBytes::~FieldBytes() {
    if (m_data != nullptr) {
        m_allocator.deallocate(m_data, m_capacity);
    }
}

void FieldBytes::Reserve(std::size_t bytes) {
    if (m_capacity - m_size >= bytes) {
        return;
    }
    if (bytes > kAddressable - m_size) {
        throw std::bad_alloc();
    }
    const std::size_t capacity = m_size + bytes;
    char* block = m_allocator.allocate(capacity);
    if (m_data != nullptr) {
        std::memcpy(block, m_data, m_size);
        m_allocator.deallocate(m_data, m_capacity);
    }
    m_data = block;
    m_capacity = capacity;
}

std::size_t FieldBytes::PositionOf(std::string_view text) const {
    const std::less_equal<const char*> atOrBefore;
    if (m_data != nullptr && atOrBefore(m_data, text.data()) &&
        atOrBefore(text.data() + text.size(), m_data + m_size)) {
        return static_cast<std::size_t>(text.data() - m_data);
    }
    return SIZE_MAX;
}

char* FieldBytes::SpaceAtEnd(std::size_t size) {
    if (m_capacity - m_size < size) {
        // Grows by half at least, so that a list read in blocks from a pipe
        // is copied a few times, not once a block.
        Reserve(std::max(size, std::min(kAddressable - m_size, m_size / 2 + 4096)));
    }
    return m_data + m_size;
}

std::size_t FieldBytes::Append(std::string_view text) {
    const std::size_t position = m_size;
    if (text.empty()) {
        return position;
    }
    const std::size_t from = PositionOf(text);
    char* space = SpaceAtEnd(text.size());
    // Growing may have moved the block, and the text with it.
    std::memmove(space, from == SIZE_MAX ? text.data() : m_data + from, text.size());
    Grow(text.size());
    return position;
}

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
