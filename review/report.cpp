// Report lines and the date in the report's header.
#include "report.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace orrindale::review {

void Report::WriteLineWithPosition(std::string_view format, std::size_t position) {
    const std::size_t marker = format.find("%i");
    if (marker == std::string_view::npos) {
        WriteLine(format);
        return;
    }
    WriteLine(format.substr(0, marker), position, format.substr(marker + 2));
}

void Report::WriteLinesHighestFirst(std::string_view format,
                                    const std::vector<std::size_t>& positions) {
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        WriteLineWithPosition(format, *it);
    }
}

void Report::Flush() {
    if (m_sink && m_used > 0) {
        m_sink(std::string_view(m_block.get(), m_used));
        m_used = 0;
    }
}

void Report::Grow(std::size_t bytes) {
    const std::size_t capacity = std::max(kBlockSize + 4096, m_used + bytes);
    auto block = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_used > 0) {
        std::memcpy(block.get(), m_block.get(), m_used);
    }
    m_block = std::move(block);
    m_capacity = capacity;
}

std::string MakeReportDate(const std::tm& date) {
    char text[16];
    const std::size_t length = std::strftime(text, sizeof text, "%m/%d/%y", &date);
    return std::string(text, length);
}

std::string MakeReportDate() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm local = platform::LocalTime(now);
    return MakeReportDate(local);
}

}  // namespace orrindale::review
