// "Potential Errors.txt": the review's report, written line by line, either
// kept in memory or passed on in blocks to the file that receives it.
#pragma once

#include <charconv>
#include <concepts>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrindale::review {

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
        m_text += "\r\n";
        if (m_sink && m_text.size() >= kBlockSize) {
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
    void Append(std::string_view text) { m_text += text; }
    void Append(const char* text) { m_text += text; }
    void Append(const std::string& text) { m_text += text; }
    void Append(char c) { m_text += c; }
    template <std::integral Number>
    void Append(Number number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        m_text.append(digits, end);
    }

    static constexpr std::size_t kBlockSize = 64 * 1024;
    Sink m_sink;
    std::string m_text;
};

// The date as "MM/DD/YY" (the 7th of March 2024 gives "03/07/24").
std::string MakeReportDate(const std::tm& date);
// Today's local date as "MM/DD/YY".
std::string MakeReportDate();

}  // namespace orrindale::review
