// How the first fields of a record look: a TIN type, then a TIN of nine digits.
#include "record_start.h"

namespace orrindale {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Nine digits, with or without dashes between them ("12-3456789",
// "123-45-6789"), and nothing else.
bool IsTinOfNineDigits(std::string_view field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        field = field.substr(1, field.size() - 2);
    }
    if (field.empty() || !IsDigit(field.front()) || !IsDigit(field.back())) {
        return false;
    }
    std::size_t digits = 0;
    for (const char c : field) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c != '-') {
            return false;
        }
    }
    return digits == 9;
}

}  // namespace

bool StartsLikeARecord(std::string_view line, ListSeparator separator) {
    const char mark = static_cast<char>(separator);
    if (line.size() < 3 || line[0] < '1' || line[0] > '3' || line[1] != mark) {
        return false;
    }
    const std::string_view rest = line.substr(2);
    return IsTinOfNineDigits(rest.substr(0, rest.find(mark)));
}

}  // namespace orrindale
