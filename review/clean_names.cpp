// Steps 4 and 5: names the service will accept, without punctuation or
// control characters, no longer than 70 bytes and without white space at
// their ends; and account numbers without control characters.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "steps.h"
#include "user_input/encoding.h"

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

// What step 4 makes of each byte: kKept, or the place of a punctuation
// character in kForbiddenNameCharacters (0 to 29), or kControl. The usual
// name, which holds none of them, costs one lookup per byte.
constexpr std::uint8_t kKept = 0xFF;
constexpr std::uint8_t kControl = 0xFE;
constexpr std::array<std::uint8_t, 256> kNameByteKind = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        table[c] = IsNameControl(static_cast<unsigned char>(c)) ? kControl : kKept;
    }
    for (std::size_t k = 0; k < kForbiddenNameCharacters.size(); ++k) {
        table[static_cast<unsigned char>(kForbiddenNameCharacters[k])] =
            static_cast<std::uint8_t>(k);
    }
    return table;
}();

// The control characters (all below 0x80) found in a field, one bit each.
class ControlSet {
public:
    void Add(unsigned char c) { m_bits[c >> 6] |= std::uint64_t{1} << (c & 63); }
    bool empty() const { return (m_bits[0] | m_bits[1]) == 0; }
    // Calls `found` for each character in the set, in ascending order.
    template <class Found>
    void ForEach(Found found) const {
        for (std::size_t word = 0; word < m_bits.size(); ++word) {
            for (std::uint64_t bits = m_bits[word]; bits != 0; bits &= bits - 1) {
                found(static_cast<unsigned char>(word * 64 + std::countr_zero(bits)));
            }
        }
    }

private:
    std::array<std::uint64_t, 2> m_bits{};
};

constexpr std::size_t kMaxNameLength = 70;

// Space, tab, LF, vertical tab, form feed and CR.
constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One finding per control character of `controls`, naming the field
// ("Name", "Account number").
void WriteControlFindings(Report& report, std::size_t i, const ControlSet& controls,
                          std::string_view field) {
    controls.ForEach([&](unsigned char c) {
        report.WriteLine("Line ", i, " - ", field, " contains control character ", HexCode(c), ".");
    });
}

}  // namespace

std::string HexCode(unsigned char c) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return {'0', 'x', kDigits[c >> 4], kDigits[c & 0x0F]};
}

namespace {

// The name of record `i` without punctuation and control characters, cut to
// 70 bytes, with a finding for each change: one per punctuation character in
// the order of kForbiddenNameCharacters, then one per control character by
// ascending code. Each character goes wherever it stands, so taking them all
// out in one pass gives the name that removing them one kind at a time would.
void CleanName(ReviewTable& table, Report& report, std::size_t i, std::string& name) {
    const std::string_view original = table.names[i];
    const auto firstRemoved = std::find_if(original.begin(), original.end(), [](char c) {
        return kNameByteKind[static_cast<unsigned char>(c)] != kKept;
    });
    if (firstRemoved == original.end() && original.size() <= kMaxNameLength) {
        return;  // the usual case
    }
    name.assign(original.begin(), firstRemoved);
    std::uint32_t punctuation = 0;  // bit k: kForbiddenNameCharacters[k] was there
    ControlSet controls;
    for (auto at = firstRemoved; at != original.end(); ++at) {
        const auto c = static_cast<unsigned char>(*at);
        const std::uint8_t kind = kNameByteKind[c];
        if (kind == kKept) {
            name += *at;
        } else if (kind == kControl) {
            controls.Add(c);
        } else {
            punctuation |= std::uint32_t{1} << kind;
        }
    }
    for (; punctuation != 0; punctuation &= punctuation - 1) {
        report.WriteLine(
            "Line ", i, " - Name contains a ",
            kForbiddenNameCharacters[static_cast<std::size_t>(std::countr_zero(punctuation))], ".");
    }
    WriteControlFindings(report, i, controls, "Name");
    if (name.size() > kMaxNameLength) {
        name.resize(CutToBytes(name, kMaxNameLength).size());
        report.WriteLine("Line ", i, " - The name must be no more than 70 characters in length.");
    }
    table.names.Set(i, name);
}

// The account number of record `i` without the control characters that the
// name loses too: the upload carries the account number as it stands.
void CleanAccount(ReviewTable& table, Report& report, std::size_t i, std::string& account) {
    const std::string_view original = table.accounts[i];
    const auto isControl = [](char c) { return IsNameControl(static_cast<unsigned char>(c)); };
    const auto firstControl = std::find_if(original.begin(), original.end(), isControl);
    if (firstControl == original.end()) {
        return;  // the usual case
    }
    account.assign(original.begin(), firstControl);
    ControlSet controls;
    for (auto at = firstControl; at != original.end(); ++at) {
        if (isControl(*at)) {
            controls.Add(static_cast<unsigned char>(*at));
        } else {
            account += *at;
        }
    }
    WriteControlFindings(report, i, controls, "Account number");
    table.accounts.Set(i, account);
}

}  // namespace

void CleanNames(ReviewTable& table, Report& report) {
    report.WriteLine("STEP 4. REMOVE FOREIGN CHARACTERS FROM NAME. UPDATE NAME.");
    report.WriteLine();

    std::string scratch;
    for (std::size_t i = 0; i < table.size(); ++i) {
        CleanName(table, report, i, scratch);
        CleanAccount(table, report, i, scratch);
    }
    report.WriteLine();
}

void TrimNames(ReviewTable& table, Report& report) {
    report.WriteLine(
        "STEP 5. REMOVE BLANK SPACES BEFORE AND AFTER SEMICOLON FROM NAME. UPDATE NAME.");
    report.WriteLine();

    for (std::size_t j = 0; j < table.size(); ++j) {
        const std::string_view name = table.names[j];
        if (!name.empty() && !IsWhiteSpace(name.front()) && !IsWhiteSpace(name.back())) {
            continue;  // nothing to trim, the usual case
        }
        const auto first = std::find_if_not(name.begin(), name.end(), IsWhiteSpace);
        const auto last = std::find_if_not(name.rbegin(), name.rend(), IsWhiteSpace).base();
        const std::string_view trimmed =
            first < last ? name.substr(static_cast<std::size_t>(first - name.begin()),
                                       static_cast<std::size_t>(last - first))
                         : name.substr(0, 0);
        if (trimmed.size() != name.size()) {
            report.WriteLine("Line ", j, " - Name contained space(s) before or after the name");
        }
        table.names.Set(j, trimmed);
    }
    report.WriteLine();
}

}  // namespace orrindale::review
