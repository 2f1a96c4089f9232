// Matching results lines to the rows of the payer's list, and counting how
// the rows came out.
#include "list_match.h"

#include <functional>
#include <string>

#include "results_rows.h"
#include "user_input/fields.h"

namespace orrindale::results {

RowIndex::RowIndex(const review::ReviewedList& list, Key key) : m_list(list), m_key(key) {
    // At most three quarters full, so that probe runs stay short.
    std::size_t capacity = 16;
    while (capacity * 3 < list.SentCount() * 4) {
        capacity *= 2;
    }
    m_slots.assign(capacity, kEmpty);
    m_shared.assign(capacity, false);
    const std::size_t mask = capacity - 1;
    for (std::size_t row = 0; row < list.RowCount(); ++row) {
        const std::string_view text = KeyOf(row);
        if (text.empty()) {
            continue;
        }
        for (std::size_t slot = std::hash<std::string_view>{}(text)&mask;;
             slot = (slot + 1) & mask) {
            if (m_slots[slot] == kEmpty) {
                m_slots[slot] = static_cast<std::uint32_t>(row);
                break;
            }
            if (KeyOf(m_slots[slot]) == text) {
                m_shared[slot] = true;
                break;
            }
        }
    }
}

std::string_view RowIndex::KeyOf(std::size_t row) const {
    const review::RowFate fate = m_list.Fate(row);
    return m_key == Key::kTin ? fate.tin : fate.account;
}

std::optional<std::size_t> RowIndex::Find(std::string_view key) const {
    if (key.empty()) {
        return std::nullopt;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(key)&mask; m_slots[slot] != kEmpty;
         slot = (slot + 1) & mask) {
        if (KeyOf(m_slots[slot]) == key) {
            if (m_shared[slot]) {
                return std::nullopt;
            }
            return m_slots[slot];
        }
    }
    return std::nullopt;
}

ListMatcher::ListMatcher(const review::ReviewedList& list)
    : m_list(list),
      m_byTin(list, RowIndex::Key::kTin),
      m_byAccount(list, RowIndex::Key::kAccount),
      m_answers(list.RowCount(), kNoAnswer) {}

void ListMatcher::Take(std::string_view line, std::uint8_t code) {
    // The line's fields as sent: the ready file's bytes, which the rows hold
    // too, whatever their encoding.
    std::string scratch;
    std::optional<std::size_t> row = m_byAccount.Find(ResultAccountNumber(line));
    if (!row) {
        row = m_byTin.Find(SplitInputLine(line, scratch).tin);
    }
    if (!row) {
        m_notInList.Add(line);
        return;
    }
    std::uint8_t& answer = m_answers[*row];
    constexpr std::uint8_t kDuplicateRequest = 5;
    if (answer == kNoAnswer || answer == kDuplicateRequest) {
        answer = code;
    }
}

std::optional<std::uint8_t> ListMatcher::AnswerOf(std::size_t row) const {
    if (m_answers[row] == kNoAnswer) {
        return std::nullopt;
    }
    return m_answers[row];
}

ListMatch ListMatcher::Counts(const std::filesystem::path& listFile,
                              std::uint64_t codedLines) const {
    ListMatch counts;
    counts.listFile = listFile;
    counts.rows = m_list.RowCount();
    for (std::size_t row = 0; row < m_answers.size(); ++row) {
        if (m_answers[row] != kNoAnswer) {
            ++counts.matched;
        } else if (m_list.Fate(row).sent) {
            ++counts.withoutAnswer;
        } else {
            ++counts.notSent;
        }
    }
    counts.linesNotInList = m_notInList.size();
    // A list of several parts is answered part by part, so most of its rows
    // may well be without an answer; but most of what could match (the
    // answers, or the rows sent, whichever are fewer) should.
    const std::uint64_t couldMatch = std::min<std::uint64_t>(codedLines, m_list.SentCount());
    counts.mostlyUnmatched = counts.matched * 2 < couldMatch;
    return counts;
}

}  // namespace orrindale::results
