// The names of the files that Orrindale writes into a folder.
#include "safe_output/output_names.h"

#include <algorithm>
#include <optional>

#include "safe_output/atomic_file.h"

namespace orrindale {

// Part 1, or any lower number, gets the bare name. Later parts get a space and their number ahead
// of the extension, so part 3 ends in " 3.txt".
std::string ReadyFileName(std::int64_t part) {
    if (part <= 1) {
        return std::string(kReadyFileName);
    }
    constexpr std::string_view kExtension = ".txt";
    std::string name(kReadyFileName.substr(0, kReadyFileName.size() - kExtension.size()));
    name += ' ';
    name += std::to_string(part);
    name += kExtension;
    return name;
}

// Accepts the names that ReadyFileName builds, the bare one and the numbered ones.
bool IsReadyFileName(std::string_view name) {
    constexpr std::string_view kStem = kReadyFileStem;
    constexpr std::string_view kExtension = ".txt";
    if (name == kReadyFileName) {
        return true;
    }
    // The length test comes before the index, so name[kStem.size()] is in range. It also leaves
    // `number` at least one character, which the front() below needs.
    if (!name.starts_with(kStem) || !name.ends_with(kExtension) ||
        name.size() < kStem.size() + 2 + kExtension.size() || name[kStem.size()] != ' ') {
        return false;
    }
    const std::string_view number =
        name.substr(kStem.size() + 1, name.size() - kStem.size() - 1 - kExtension.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // 2 or more, without leading zeros: "2", "10", never "1", "0" or "02".
    return number.front() != '0' && (number.size() > 1 || number.front() != '1');
}

bool IsOwnOutputName(std::string_view name) {
    return name == kReportFileName || name == kWorkbookFileName || IsReadyFileName(name);
}

// A name that OutputOfTemporaryName can't take apart gives no value, and so false.
bool IsOwnTemporaryName(std::string_view name) {
    const std::optional<std::string_view> output = OutputOfTemporaryName(name);
    return output && IsOwnOutputName(*output);
}

}  // namespace orrindale
