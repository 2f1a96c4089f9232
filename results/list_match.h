// The service's answer matched back to the rows of the payer's own list: a
// results line goes to the row of its account number when the list's sent
// rows hold that account number once, and otherwise to the row of its TIN,
// as the review cleaned it (each TIN is sent once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kept_lines.h"
#include "results/convert_results.h"
#include "review/list_review.h"

namespace orrindale::results {

// Sent rows by a key of theirs (a TIN, an account number): an open-addressing
// table of row numbers, a few bytes a row. A key that more than one row holds
// finds none of them.
class RowIndex {
public:
    enum class Key { kTin, kAccount };

    RowIndex(const review::ReviewedList& list, Key key);

    std::optional<std::size_t> Find(std::string_view key) const;

private:
    std::string_view KeyOf(std::size_t row) const;

    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    const review::ReviewedList& m_list;
    Key m_key;
    std::vector<std::uint32_t> m_slots;
    std::vector<bool> m_shared;  // per slot: its key is held by more than one row
};

class ListMatcher {
public:
    explicit ListMatcher(const review::ReviewedList& list);

    // Takes the answer `code` of the results line `line` (as read, without
    // its line end). The first answer for a row stands, but for an answer
    // that the request was a duplicate (code 5), which a later one replaces.
    // A line that matches no row is kept for LinesNotInList().
    void Take(std::string_view line, std::uint8_t code);

    // The code that answers row `row` of the list; nothing without one.
    std::optional<std::uint8_t> AnswerOf(std::size_t row) const;

    const KeptLines& LinesNotInList() const { return m_notInList; }

    // The counts of ListMatch, for the list at `listFile`; `codedLines` is how
    // many lines of the results file carry a code.
    ListMatch Counts(const std::filesystem::path& listFile, std::uint64_t codedLines) const;

private:
    static constexpr std::uint8_t kNoAnswer = 0xFF;
    const review::ReviewedList& m_list;
    RowIndex m_byTin;
    RowIndex m_byAccount;
    std::vector<std::uint8_t> m_answers;  // per row: its code, or kNoAnswer
    KeptLines m_notInList;
};

}  // namespace orrindale::results
