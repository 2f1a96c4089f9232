// Separator scanning for the record field operations.
#include "user_input/fields.h"

#include <algorithm>
#include <cstddef>

namespace orrindale {
namespace {

constexpr char kSeparator = ';';
constexpr std::size_t kNone = std::string_view::npos;

// The separators that delimit the TIN and the name, in one scan. The first
// byte of a line is its TIN type, so a separator there never opens the TIN.
InputSeparators FindSeparators(std::string_view line) {
    InputSeparators found;
    for (std::size_t at = 1; at < line.size() && !found.more; ++at) {
        if (line[at] == kSeparator) {
            found.Add(at);
        }
    }
    return found;
}

std::string WithoutSeparators(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [](char c) { return c != kSeparator; });
    return result;
}

std::string_view Between(std::string_view line, std::size_t open, std::size_t close) {
    return line.substr(open + 1, close - open - 1);
}

}  // namespace

InputFields SplitInputLine(std::string_view line, std::string& scratch) {
    return SplitInputLine(line, FindSeparators(line), scratch);
}

InputFields SplitInputLine(std::string_view line, const InputSeparators& at, std::string& scratch) {
    static constexpr char kNul = '\0';
    InputFields fields;
    fields.type = line.empty() ? std::string_view(&kNul, 1) : line.substr(0, 1);
    if (at.second == kNone) {
        // No TIN: everything after the type is the name, less a lone separator.
        scratch = WithoutSeparators(line.substr(std::min<std::size_t>(1, line.size())));
        fields.name = scratch;
        return fields;
    }
    fields.tin = Between(line, at.first, at.second);
    if (at.third == kNone) {
        fields.name = line.substr(at.second + 1);
        return fields;
    }
    fields.name = Between(line, at.second, at.third);
    fields.account = line.substr(at.third + 1);
    if (at.more) {
        scratch = WithoutSeparators(fields.account);
        fields.account = scratch;
    }
    return fields;
}

std::string ExtractTinType(std::string_view line) {
    std::string scratch;
    return std::string(SplitInputLine(line, scratch).type);
}

std::string ExtractTin(std::string_view line) {
    std::string scratch;
    return std::string(SplitInputLine(line, scratch).tin);
}

std::string_view ResultNameIn(std::string_view line) {
    // Three searches, each starting after the separator before it; a search
    // that finds nothing lets the next one start over at the beginning.
    const std::size_t p1 = line.find(kSeparator);
    const std::size_t p2 = line.find(kSeparator, p1 == kNone ? 0 : p1 + 1);
    const std::size_t p3 = line.find(kSeparator, p2 == kNone ? 0 : p2 + 1);
    if (p3 == kNone) {
        return {};
    }
    const std::string_view head = line.substr(0, p3);
    const std::size_t start = p2 == kNone ? 0 : p2 + 1;
    return head.substr(std::min(start, head.size()));
}

std::string_view ResultCodeIn(std::string_view line) {
    const auto separators = std::count(line.begin(), line.end(), kSeparator);
    if (separators < 3) {
        return {};
    }
    return line.substr(line.rfind(kSeparator) + 1);
}

std::string ExtractResultName(std::string_view line) {
    return std::string(ResultNameIn(line));
}

std::string ExtractResultCode(std::string_view line) {
    return std::string(ResultCodeIn(line));
}

}  // namespace orrindale
