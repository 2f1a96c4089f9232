// Steps 4 and 5: names the service will accept, without punctuation or
// control characters, no longer than 70 bytes and without white space at
// their ends; and account numbers without control characters.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "common/encoding.h"
#include "steps.h"

namespace orrindale::review {
namespace {

// Every printable ASCII punctuation character but "&" and "-", which names may
// hold. The order is the order of the findings for one name.
constexpr std::string_view kForbiddenNameCharacters = "()[]{}<>,.\\/`~!@#$%^*_+=|:;?'\"";
static_assert(kForbiddenNameCharacters.size() == 30);

// Control characters that are not white space: the service takes none of them,
// and a name pasted from another program may carry them (an escape, a NUL).
// White space (0x09 to 0x0D) is left for step 5 to trim.
constexpr bool IsNameControl(unsigned char c) {
    return c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// A byte-indexed table of the bytes that step 4 removes, so that the usual
// name, which holds none of them, costs one lookup per byte.
constexpr std::array<bool, 256> kIsForbidden = [] {
    std::array<bool, 256> table{};
    for (const char c : kForbiddenNameCharacters) {
        table[static_cast<unsigned char>(c)] = true;
    }
    for (std::size_t c = 0; c < table.size(); ++c) {
        table[c] = table[c] || IsNameControl(static_cast<unsigned char>(c));
    }
    return table;
}();

bool IsForbidden(char c) {
    return kIsForbidden[static_cast<unsigned char>(c)];
}

// Returns `text` without the control character `c`; writes one finding for
// position `i` if it was there, naming the field ("Name", "Account number").
std::string RemoveControl(Report& report, std::size_t i, std::string text, char c,
                          std::string_view field) {
    const auto newEnd = std::remove(text.begin(), text.end(), c);
    if (newEnd != text.end()) {
        text.erase(newEnd, text.end());
        report.WriteLine("Line ", i, " - ", field, " contains control character ",
                         HexCode(static_cast<unsigned char>(c)), ".");
    }
    return text;
}

constexpr std::size_t kMaxNameLength = 70;
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

}  // namespace

std::string HexCode(unsigned char c) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {'0', 'x', kDigits[c >> 4], kDigits[c & 0x0F]};
}

namespace {

// Returns `name` without `c`; writes one finding for position `i` if it was there.
std::string RemoveNameChar(Report& report, std::size_t i, std::string name, char c) {
    const auto newEnd = std::remove(name.begin(), name.end(), c);
    if (newEnd != name.end()) {
        name.erase(newEnd, name.end());
        report.WriteLine("Line ", i, " - Name contains a ", c, ".");
    }
    return name;
}

// As RemoveNameChar for the control character `c`, which the finding names by
// its code ("Name contains control character 0x1B.").
std::string RemoveNameControl(Report& report, std::size_t i, std::string name, char c) {
    return RemoveControl(report, i, std::move(name), c, "Name");
}

// The name of record `i` without punctuation and control characters, cut to
// 70 bytes, with a finding for each change.
void CleanName(ReviewTable& table, Report& report, std::size_t i) {
    const std::string_view original = table.names[i];
    const auto firstForbidden = std::find_if(original.begin(), original.end(), IsForbidden);
    if (firstForbidden == original.end() && original.size() <= kMaxNameLength) {
        return;  // the usual case
    }
    std::string name(original);
    if (firstForbidden != original.end()) {
        // Which characters are there decides which findings to write.
        std::array<bool, 256> present{};
        bool anyControl = false;
        std::for_each(firstForbidden, original.end(), [&](char c) {
            present[static_cast<unsigned char>(c)] = true;
            anyControl = anyControl || IsNameControl(static_cast<unsigned char>(c));
        });
        for (const char c : kForbiddenNameCharacters) {
            if (present[static_cast<unsigned char>(c)]) {
                name = RemoveNameChar(report, i, std::move(name), c);
            }
        }
        // Control characters are rare; most names with a finding have none.
        for (unsigned c = 0; anyControl && c <= 0x7F; ++c) {
            if (present[c] && IsNameControl(static_cast<unsigned char>(c))) {
                name = RemoveNameControl(report, i, std::move(name), static_cast<char>(c));
            }
        }
    }
    if (name.size() > kMaxNameLength) {
        name.resize(CutToBytes(name, kMaxNameLength).size());
        report.WriteLine("Line ", i, " - The name must be no more than 70 characters in length.");
    }
    table.names.Set(i, name);
}

// The account number of record `i` without the control characters that the
// name loses too: the upload carries the account number as it stands.
void CleanAccount(ReviewTable& table, Report& report, std::size_t i) {
    const std::string_view original = table.accounts[i];
    const auto isControl = [](char c) { return IsNameControl(static_cast<unsigned char>(c)); };
    const auto firstControl = std::find_if(original.begin(), original.end(), isControl);
    if (firstControl == original.end()) {
        return;  // the usual case
    }
    std::array<bool, 128> present{};
    std::for_each(firstControl, original.end(), [&](char c) {
        if (isControl(c)) {
            present[static_cast<unsigned char>(c)] = true;
        }
    });
    std::string account(original);
    for (unsigned c = 0; c < present.size(); ++c) {
        if (present[c]) {
            account = RemoveControl(report, i, std::move(account), static_cast<char>(c),
                                    "Account number");
        }
    }
    table.accounts.Set(i, account);
}

}  // namespace

void CleanNames(ReviewTable& table, Report& report) {
    report.WriteLine("STEP 4. REMOVE FOREIGN CHARACTERS FROM NAME. UPDATE NAME.");
    report.WriteLine();

    for (std::size_t i = 0; i < table.size(); ++i) {
        CleanName(table, report, i);
        CleanAccount(table, report, i);
    }
    report.WriteLine();
}

namespace {

// Returns `name` without white space at its ends; writes one finding for
// position `i` if anything was removed.
std::string TrimName(Report& report, std::size_t i, std::string name) {
    const std::size_t first = name.find_first_not_of(kWhiteSpace);
    const std::size_t last = name.find_last_not_of(kWhiteSpace);
    const std::size_t originalLength = name.size();
    if (first == std::string::npos) {
        name.clear();
    } else {
        name.erase(last + 1);
        name.erase(0, first);
    }
    if (name.size() != originalLength) {
        report.WriteLine("Line ", i, " - Name contained space(s) before or after the name");
    }
    return name;
}

}  // namespace

void TrimNames(ReviewTable& table, Report& report) {
    report.WriteLine(
        "STEP 5. REMOVE BLANK SPACES BEFORE AND AFTER SEMICOLON FROM NAME. UPDATE NAME.");
    report.WriteLine();

    for (std::size_t j = 0; j < table.size(); ++j) {
        const std::string_view name = table.names[j];
        if (!name.empty() && kWhiteSpace.find(name.front()) == std::string_view::npos &&
            kWhiteSpace.find(name.back()) == std::string_view::npos) {
            continue;  // nothing to trim, the usual case
        }
        table.names.Set(j, TrimName(report, j, std::string(name)));
    }
    report.WriteLine();
}

}  // namespace orrindale::review
