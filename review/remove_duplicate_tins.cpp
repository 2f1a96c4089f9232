// Step 2: send every TIN to the service once, keeping its first record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/bulk_allocator.h"
#include "steps.h"

namespace orrindale::review {
namespace {

// The first position of each TIN seen so far: an open-addressing hash table
// of TIN keys and positions, eight bytes a slot. After step 1 every TIN is
// nine digits, whose value (below 2^30) is its key: equal keys are equal
// TINs, and a lookup never reads the TINs themselves, which lie all over the
// table's bytes. Any other TIN is keyed by a hash with the top bit set, and
// compared as text when the keys match. Against a table of positions alone,
// hashed with std::hash and compared as text, this step runs in a third of
// the time on a 100,000-record list.
class FirstPositionIndex {
public:
    explicit FirstPositionIndex(const FieldList& tins) : m_tins(tins) {
        // At most three quarters full, so that probe runs stay short.
        std::size_t capacity = 16;
        int bits = 4;
        while (capacity * 3 < tins.size() * 4) {
            capacity *= 2;
            ++bits;
        }
        m_shift = 64 - bits;
        m_slots.assign(capacity, {0, kEmpty});
    }

    // The key of the TIN at `position`.
    std::uint32_t KeyAt(std::size_t position) const { return KeyOf(m_tins[position]); }

    // Starts loading the slot where a lookup of `key` begins: lookups land
    // all over the table, and each would otherwise wait for memory.
    void Prefetch(std::uint32_t key) const { __builtin_prefetch(&m_slots[SlotOf(key)]); }

    // The first position of the TIN at `position`, whose key is `key`:
    // `position` itself when the TIN is seen for the first time.
    std::size_t FirstOf(std::size_t position, std::uint32_t key) {
        const std::string_view tin = m_tins[position];
        // The capacity is a power of two, so that `& mask` wraps a probe
        // round to the table's start without a division.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & mask) {
            Slot& entry = m_slots[slot];
            if (entry.position == kEmpty) {
                entry = {key, static_cast<std::uint32_t>(position)};
                return position;
            }
            if (entry.key == key && ((key & kTextKey) == 0 || m_tins[entry.position] == tin)) {
                return entry.position;
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static constexpr std::uint32_t kTextKey = 0x80000000;

    struct Slot {
        std::uint32_t key;
        std::uint32_t position;
    };

    // The key's high bits pick the slot (Fibonacci hashing): a digit
    // string's value differs most in its low bits.
    std::size_t SlotOf(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }

    static std::uint32_t KeyOf(std::string_view tin) {
        if (tin.size() == 9) {
            std::uint32_t value = 0;
            bool digits = true;
            for (const char c : tin) {
                const auto digit = static_cast<std::uint32_t>(c - '0');
                digits = digits && digit <= 9;
                value = value * 10 + digit;
            }
            if (digits) {
                return value;
            }
        }
        return kTextKey | static_cast<std::uint32_t>(std::hash<std::string_view>{}(tin));
    }

    const FieldList& m_tins;
    int m_shift;
    std::vector<Slot, platform::BulkAllocator<Slot>> m_slots;
};

}  // namespace

void RemoveDuplicateTins(ReviewTable& table, Report& report) {
    report.WriteLine("STEP 2. REMOVE DUPLICATE TINS.");
    report.WriteLine();

    // Pair each later occurrence with the first position of its TIN, in one
    // pass. The findings are ordered by that first position and, within one
    // TIN, by the later position: a stable sort on the first gives exactly that.
    struct Duplicate {
        std::size_t first;
        std::size_t later;
    };
    std::vector<Duplicate> duplicates;
    {
        FirstPositionIndex index(table.tins);
        // The keys of the next kAhead records are known, and their slots on
        // their way from memory, before each lookup.
        constexpr std::size_t kAhead = 16;
        std::array<std::uint32_t, kAhead> keys{};
        const std::size_t count = table.size();
        for (std::size_t j = 0; j < std::min(kAhead, count); ++j) {
            keys[j] = index.KeyAt(j);
            index.Prefetch(keys[j]);
        }
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint32_t key = keys[j % kAhead];
            if (j + kAhead < count) {
                keys[j % kAhead] = index.KeyAt(j + kAhead);
                index.Prefetch(keys[j % kAhead]);
            }
            if (const std::size_t first = index.FirstOf(j, key); first != j) {
                duplicates.push_back({first, j});
            }
        }
    }
    std::stable_sort(duplicates.begin(), duplicates.end(),
                     [](const Duplicate& a, const Duplicate& b) { return a.first < b.first; });

    DeleteList deleteList(table.size());
    for (const Duplicate& d : duplicates) {
        report.WriteLine("Line ", d.first, " - Identical TIN shows up again on line ", d.later,
                         ". Line ", d.later, " is removed.");
        deleteList.Mark(d.later);
    }

    if (deleteList.empty()) {
        report.WriteLine("No duplicate TINs were found in this list.");
    } else {
        RemoveMarkedRecords(table, deleteList);
    }
    report.WriteLine();
}

}  // namespace orrindale::review
