// Counts in words, for messages, report lines and progress.
#include "base/counts.h"

namespace orrindale {

// Builds the text digit by digit, with a comma wherever a multiple of three digits is still to
// come: 1234 gets its comma before the 2, with three left.
std::string WithThousands(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[k];
    }
    return grouped;
}

std::string CountOf(std::uint64_t count, std::string_view one, std::string_view many) {
    std::string text = WithThousands(count);
    text += ' ';
    // Zero takes `many`: "0 records".
    text += count == 1 ? one : many;
    return text;
}

}  // namespace orrindale
