// The compact form of the review's records, of which a list may hold
// millions. Every field is a position in one block of bytes. A semicolon list
// is read into that block whole, so that its fields are positions in its own
// bytes and none is copied; behind the list's bytes go the texts that no line
// holds as they stand (a TIN padded with zeros, a name without its
// semicolons, the cells of a spreadsheet). A record's four positions lie side
// by side, so that a pass over the records reads one stream of memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bulk_allocator.h"

namespace orrindale::review {

// A growing block of bytes that fields are kept in.
class FieldBytes {
public:
    // The block takes up to kMaxBytes; the rest of the 4 GB that a field's
    // position can address is headroom for FieldList::Set.
    static constexpr std::size_t kMaxBytes = 0xE0000000;

    FieldBytes() = default;
    FieldBytes(const FieldBytes&) = delete;
    FieldBytes& operator=(const FieldBytes&) = delete;
    ~FieldBytes();

    const char* data() const { return m_data; }
    char* data() { return m_data; }
    std::size_t size() const { return m_size; }
    bool HasRoomFor(std::size_t bytes) const { return m_size + bytes <= kMaxBytes; }

    // Makes room for `bytes` more bytes than the block holds, so that adding
    // them moves nothing. Throws std::bad_alloc past the 4 GB a position
    // can address.
    void Reserve(std::size_t bytes);

    // The position of `text` when it lies in the block; SIZE_MAX otherwise.
    std::size_t PositionOf(std::string_view text) const;

    // Appends `text`, which may lie in the block itself; returns its position.
    std::size_t Append(std::string_view text);

    // `size` bytes at the end of the block to read into, not yet part of it;
    // valid until the block next changes. Grow(n) then takes the first n.
    char* SpaceAtEnd(std::size_t size);
    void Grow(std::size_t size) { m_size += size; }

private:
    BulkAllocator<char> m_allocator;
    char* m_data = nullptr;  // never set before use: its pages are touched as it fills
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Where one field lies in its FieldBytes.
struct FieldSlot {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// What a table's records are kept in: the bytes of their fields and, for
// each record, where its type, TIN, name and account number lie in them.
struct TableFields {
    static constexpr std::size_t kFields = 4;
    using Record = std::array<FieldSlot, kFields>;

    FieldBytes bytes;
    std::vector<Record, BulkAllocator<Record>> records;
};

// One field of every record of a table, as a list (the TINs, say).
class FieldList {
public:
    static constexpr std::size_t kMaxBytes = FieldBytes::kMaxBytes;

    // The field `field` (0 to 3) of the records in `fields`.
    FieldList(TableFields& fields, std::size_t field) : m_fields(&fields), m_field(field) {}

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
    TableFields* m_fields;
    std::size_t m_field;
};

}  // namespace orrindale::review
