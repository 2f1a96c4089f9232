// The records of a TIN list as read, in a compact form, since a list may
// hold millions. Every field is a position in one block of bytes. A semicolon
// list is read into that block whole, so that its fields are positions in its
// own bytes and none is copied; behind the list's bytes go the texts that no
// line holds as they stand (a name without its semicolons, the cells of a
// spreadsheet, and later the fields that the review rewrites). A record's four
// positions lie side by side, so that a pass over the records reads one
// stream of memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/bulk_allocator.h"

namespace orrindale {

// A growing block of bytes that fields are kept in.
class FieldBytes {
public:
    // The block takes up to kMaxBytes; the rest of the 4 GB that a field's
    // position can address is headroom for the fields that the review
    // rewrites longer.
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
    platform::BulkAllocator<char> m_allocator;
    char* m_data = nullptr;  // never set before use: its pages are touched as it fills
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Where one field lies in its FieldBytes.
struct FieldSlot {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// How a TIN was written in the list: as an EIN (NN-NNNNNNN), as an SSN
// (NNN-NN-NNNN), or otherwise.
enum class TinForm : std::uint8_t { kOther, kEin, kSsn };
TinForm FormOfTin(std::string_view tin);

// The records of a list: the bytes of their fields and, for each record,
// where its type, TIN, name and account number lie in them, and how its TIN
// was written.
struct ListFields {
    static constexpr std::size_t kFields = 4;
    using Record = std::array<FieldSlot, kFields>;

    FieldBytes bytes;
    std::vector<Record, platform::BulkAllocator<Record>> records;
    // How each TIN was written, before anything took out its dashes.
    std::vector<TinForm> tinForms;

    std::size_t size() const { return tinForms.size(); }

    // Positions are kept in 32 bits (the review's duplicate search does so),
    // which even a list of empty comma-separated records can't outgrow.
    static constexpr std::size_t kMaxRecords = 0xFFFFFFF0;

    // Appends a record; false (and nothing appended) when the list is full.
    // A field that lies in `bytes` (a line read into them) is kept as its
    // position there, and is then bytes that no other field holds.
    bool Append(std::string_view type, std::string_view tin, std::string_view name,
                std::string_view account);
    // Makes room for `count` more records.
    void Reserve(std::size_t count);
};

}  // namespace orrindale
