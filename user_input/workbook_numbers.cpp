// Numbers of workbook cells as a General cell shows them.
#include "workbook_numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace orrindale {

std::string GeneralNumberText(std::string_view stored) {
    double value = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (error != std::errc() || end != stored.data() + stored.size() || !std::isfinite(value)) {
        return std::string(stored);
    }
    std::array<char, 400> text{};
    std::to_chars_result written{};
    if (value == std::floor(value) && std::fabs(value) < 1e21) {
        // A TIN typed as a number: all its digits, no exponent, no ".0".
        written = std::to_chars(text.data(), text.data() + text.size(), value == 0 ? 0.0 : value,
                                std::chars_format::fixed);
    } else {
        // Excel shows at most 15 significant digits.
        written = std::to_chars(text.data(), text.data() + text.size(), value,
                                std::chars_format::general, 15);
    }
    return std::string(text.data(), written.ptr);
}

}  // namespace orrindale
