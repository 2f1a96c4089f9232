// "Potential Errors.txt": the review's report, built in memory line by line
// and written out once the review is complete.
#pragma once

#include <charconv>
#include <concepts>
#include <ctime>
#include <string>
#include <string_view>

namespace orrindale::review {

class Report {
public:
    // Appends one line made of `parts` (texts, characters and integers written
    // in decimal), then the CR LF line end.
    template <class... Parts>
    void WriteLine(const Parts&... parts) {
        (Append(parts), ...);
        m_text += "\r\n";
    }

    // Writes `format` with its one "%i" replaced by `position`.
    void WriteLineWithPosition(std::string_view format, std::size_t position);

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

    std::string m_text;
};

// The number as decimal text, with a "0" in front when it is 9 or less (7 -> "07").
std::string PadTwoDigits(int number);

// The date as "MM/DD/YY" (the 7th of March 2024 gives "03/07/24").
std::string MakeReportDate(const std::tm& date);
// Today's local date as "MM/DD/YY".
std::string MakeReportDate();

}  // namespace orrindale::review
