// The review's working set of records and the removal of condemned records.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "review/report.h"

namespace orrindale::review {

// One record per position, counted from 0, kept in four parallel lists that
// always have the same length. Records leave only through RemoveMarkedRecords.
struct ReviewTable {
    std::vector<std::string> TYPE_LIST;
    std::vector<std::string> TIN_LIST;
    std::vector<std::string> NAME_LIST;
    std::vector<std::string> ACCOUNT_LIST;  // "" when the line carried no account number

    std::size_t size() const { return TIN_LIST.size(); }
    bool empty() const { return TIN_LIST.empty(); }
    void Append(std::string type, std::string tin, std::string name, std::string account);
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

// Removes every marked record from all four lists in one pass, keeping the
// survivors in order. When a removal line is given (a text with one "%i"), it
// is written for each removed record, highest position first.
void RemoveMarkedRecords(ReviewTable& table, const DeleteList& DELETE_LIST, Report& Errors,
                         std::optional<std::string_view> removalLine = std::nullopt);

}  // namespace orrindale::review
