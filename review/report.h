// "Potential Errors.txt": the review's report, written line by line, either
// kept in memory or passed on in blocks to the file that receives it; its
// header and its footer.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrindale {
struct ListLayout;  // user_input/tin_list.h
}

namespace orrindale::review {

// What the footer totals, as step 1 counts it.
struct TinCounters {
    std::int64_t tinTooLong = 0;   // TINs longer than 9 characters
    std::int64_t tinTooShort = 0;  // TINs shorter than 9 characters, padded with zeros
};

class Report {
public:
    // Receives the report's text in blocks, in order.
    using Sink = std::function<void(std::string_view)>;

    // A report kept in memory, for Text().
    Report() = default;
    // A report passed on to `sink` whenever a block is full, and by Flush().
    explicit Report(Sink sink) : m_sink(std::move(sink)) {}

    // Appends one line made of `parts` (texts, characters and integers written
    // in decimal), then the CR LF line end.
    template <class... Parts>
    void WriteLine(const Parts&... parts) {
        (Append(parts), ...);
        Append("\r\n");
        if (!m_sink) {
            m_text.append(m_block.get(), m_used);
            m_used = 0;
        } else if (m_used >= kBlockSize) {
            Flush();
        }
    }

    // Passes on what the sink has not received yet.
    void Flush();

    // Writes `format` with its one "%i" replaced by `position`.
    void WriteLineWithPosition(std::string_view format, std::size_t position);

    // Writes `format` once for each of `positions` (ascending), highest first.
    void WriteLinesHighestFirst(std::string_view format, const std::vector<std::size_t>& positions);

    // The text of a report kept in memory.
    const std::string& Text() const { return m_text; }

private:
    // The line being written goes into a block of our own, so that each part
    // costs a copy and no call into the string library; a text literal's
    // copy is of a length known when compiling.
    template <std::size_t N>
    void Append(const char (&text)[N]) {
        AppendBytes(text, N - 1);
    }
    // A text chosen at run time ("a" or "b" by a condition).
    template <class Text>
    requires std::same_as<Text, const char*>
    void Append(Text text) { Append(std::string_view(text)); }
    void Append(std::string_view text) { AppendBytes(text.data(), text.size()); }
    void Append(const std::string& text) { AppendBytes(text.data(), text.size()); }
    void Append(char c) {
        MakeRoom(1);
        m_block[m_used++] = c;
    }
    template <std::integral Number>
    void Append(Number number) {
        constexpr std::size_t kDigits = 24;
        MakeRoom(kDigits);
        char* at = m_block.get() + m_used;
        m_used += static_cast<std::size_t>(std::to_chars(at, at + kDigits, number).ptr - at);
    }
    void AppendBytes(const char* bytes, std::size_t size) {
        MakeRoom(size);
        if (size > 0) {
            std::memcpy(m_block.get() + m_used, bytes, size);
        }
        m_used += size;
    }
    void MakeRoom(std::size_t bytes) {
        if (bytes > m_capacity - m_used) {
            Grow(bytes);
        }
    }
    // Makes room for `bytes` more: a block's worth, or a line longer than that.
    void Grow(std::size_t bytes);

    static constexpr std::size_t kBlockSize = 64 * 1024;
    Sink m_sink;
    std::unique_ptr<char[]> m_block;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
    std::string m_text;  // a report kept in memory
};

// The report's header: `reportDate`, the file reviewed (`reviewedPath`), how
// the list was read (a workbook's sheet, commas or tabs, the columns that its
// headings named or a heading row skipped, and each line that uses another
// separator than the list), then an empty line.
void WriteReportHeader(Report& report, std::string_view reportDate, std::string_view reviewedPath,
                       const ListLayout& layout);

// The report's footer: whether any of the `totalRows` records is left to
// upload, how many ready files of `recordsPerFile` records the `recordsLeft`
// take when they take several, the totals of `counters`, and the web site.
void WriteReportFooter(Report& report, std::int64_t totalRows, const TinCounters& counters,
                       std::size_t recordsLeft, std::int64_t recordsPerFile);

// The date as "MM/DD/YY" (the 7th of March 2024 gives "03/07/24").
std::string MakeReportDate(const std::tm& date);
// Today's local date as "MM/DD/YY".
std::string MakeReportDate();

}  // namespace orrindale::review
