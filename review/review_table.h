// The review's working set of records and the removal of condemned records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "field_list.h"

namespace orrindale::review {

// How a TIN was written in the list: as an EIN (NN-NNNNNNN), as an SSN
// (NNN-NN-NNNN), or otherwise.
enum class TinForm : std::uint8_t { kOther, kEin, kSsn };
TinForm FormOfTin(std::string_view tin);

// One record per position, counted from 0: four fields kept in `fields`, and
// the form of its TIN. Records leave only through RemoveMarkedRecords.
struct ReviewTable {
    // On the heap, so that the lists' hold on it survives a move of the table.
    std::unique_ptr<TableFields> fields = std::make_unique<TableFields>();
    FieldList types{*fields,
                    0};  // the first character of a semicolon line, a whole field otherwise
    FieldList tins{*fields, 1};
    FieldList names{*fields, 2};
    FieldList accounts{*fields, 3};  // "" when the line carried no account number
    // How each TIN was written before step 1 took out its dashes.
    std::vector<TinForm> tinForms;

    std::size_t size() const { return tinForms.size(); }
    bool empty() const { return tinForms.empty(); }

    // Positions are kept in 32 bits (the duplicate search does so), which
    // even a list of empty comma-separated records can't outgrow.
    static constexpr std::size_t kMaxRecords = 0xFFFFFFF0;

    // Appends a record; false (and nothing appended) when the table is full.
    // A field that lies in fields->bytes (a line read into them) is kept as
    // its position there, and is then bytes that no other field holds.
    bool Append(std::string_view type, std::string_view tin, std::string_view name,
                std::string_view account);
    // Makes room for `records` more records.
    void Reserve(std::size_t records);
};

// The positions that one step condemns, each at most once. A mark per record
// keeps "is it already marked?" constant-time on lists of 100000 records.
class DeleteList {
public:
    explicit DeleteList(std::size_t recordCount) : m_marked(recordCount, false) {}

    // Marks position `i`; returns false if it was already marked.
    bool Mark(std::size_t i);
    bool Contains(std::size_t i) const { return m_marked[i]; }
    bool empty() const { return m_positions.empty(); }

    // The marked positions in ascending order.
    std::vector<std::size_t> SortedPositions() const;

private:
    std::vector<bool> m_marked;
    std::vector<std::size_t> m_positions;
};

// Removes every marked record in one pass, keeping the survivors in order. Returns the removed
// positions in ascending order, for the step to report as it words it.
std::vector<std::size_t> RemoveMarkedRecords(ReviewTable& table, const DeleteList& deleteList);

}  // namespace orrindale::review
