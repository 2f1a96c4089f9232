// The bytes and records of a list's fields, and how its TINs were written.
#include "user_input/list_fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>

namespace orrindale {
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

bool ListFields::Append(std::string_view type, std::string_view tin, std::string_view name,
                        std::string_view account) {
    if (size() >= kMaxRecords ||
        !bytes.HasRoomFor(type.size() + tin.size() + name.size() + account.size())) {
        return false;
    }
    // Every position first: copying a field from elsewhere may move the
    // block, and with it the fields that lie in it.
    const std::array<std::string_view, kFields> texts = {type, tin, name, account};
    std::array<std::size_t, kFields> positions{};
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
    Record& record = records.emplace_back();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        record[k].offset = static_cast<std::uint32_t>(positions[k]);
        record[k].length = static_cast<std::uint32_t>(texts[k].size());
    }
    tinForms.push_back(form);
    return true;
}

void ListFields::Reserve(std::size_t count) {
    records.reserve(size() + count);
    tinForms.reserve(size() + count);
}

}  // namespace orrindale
