// The review's working set of records and the removal of condemned records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "field_list.h"

namespace orrindale::review {

// One record per position, counted from 0: the list's four fields and the
// form of its TIN, kept in `fields`. Records leave only through
// RemoveMarkedRecords.
struct ReviewTable {
    ReviewTable() = default;
    // The records of a list as it was read (user_input/tin_list.h).
    explicit ReviewTable(std::unique_ptr<ListFields> listFields) : fields(std::move(listFields)) {}

    // On the heap, so that the lists' hold on it survives a move of the table.
    std::unique_ptr<ListFields> fields = std::make_unique<ListFields>();
    // The first character of a semicolon line, a whole field otherwise.
    FieldList types{*fields, 0};
    FieldList tins{*fields, 1};
    FieldList names{*fields, 2};
    FieldList accounts{*fields, 3};  // "" when the line carried no account number

    std::size_t size() const { return fields->size(); }
    bool empty() const { return size() == 0; }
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
