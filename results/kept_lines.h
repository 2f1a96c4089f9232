// Header only, a small inline class: lines of the results file kept in memory
// for a later sheet (the records to follow up, the answers for no row of the
// payer's list), back to back in one buffer: a line costs its bytes and one
// offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrindale::results {

class KeptLines {
public:
    void Add(std::string_view line) {
        m_bytes.append(line);
        m_ends.push_back(m_bytes.size());
    }

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

    // The line at `index`, as it was added; valid until the next Add.
    std::string_view operator[](std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_bytes).substr(start, m_ends[index] - start);
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

}  // namespace orrindale::results
