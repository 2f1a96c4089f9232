// A list of text fields kept back to back in one buffer: the compact form of
// the review's record lists, which hold up to 100000 entries each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulk_allocator.h"

namespace orrindale::review {

class FieldList {
public:
    // Makes room for `fields` entries of `bytes` bytes in all, so that reading
    // a list doesn't copy the lists over and over while they grow.
    void Reserve(std::size_t fields, std::size_t bytes);

    // The buffer takes fields up to kMaxBytes in all; the rest of the 4 GB that
    // a field's offset can address is headroom for Set.
    static constexpr std::size_t kMaxBytes = 0xE0000000;
    bool HasRoomFor(std::size_t bytes) const { return m_bytes.size() + bytes <= kMaxBytes; }

    // Appends a field; the caller checks HasRoomFor first.
    void Append(std::string_view text);

    // The field at position `i`; valid until the list is next changed.
    std::string_view operator[](std::size_t i) const {
        return {m_bytes.data() + m_slots[i].offset, m_slots[i].length};
    }

    // Replaces the field at position `i`. A text no longer than the field is
    // written in its place; a longer one goes to the end of the buffer.
    void Set(std::size_t i, std::string_view text);

    std::size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }

    // Drops the fields at `positions` (ascending, each once), keeping the
    // others in order. The bytes of the dropped fields stay unused in the buffer.
    void Remove(const std::vector<std::size_t>& positions);

private:
    struct Slot {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::basic_string<char, std::char_traits<char>, BulkAllocator<char>> m_bytes;
    std::vector<Slot, BulkAllocator<Slot>> m_slots;
};

}  // namespace orrindale::review
