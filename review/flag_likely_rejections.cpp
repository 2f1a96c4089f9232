// Step 6: the records that the matching service is likely to answer with an
// error code, a day later: TINs no agency issues, types that contradict how a
// TIN was written, and names the service's file format does not take. The
// records stay in the upload; the IRS has the last word, and its ranges change.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "steps.h"
#include "user_input/encoding.h"

namespace orrindale::review {
namespace {

// The longest name the service's file format gives room for.
constexpr std::size_t kMaxServiceNameLength = 40;

// EIN prefixes that the IRS does not assign, as a table by the prefix's value.
constexpr std::array<bool, 100> kUnassignedEinPrefix = [] {
    std::array<bool, 100> table{};
    for (const int prefix : {0, 7, 8, 9, 17, 18, 19, 28, 29, 49, 69, 70, 78, 79, 89, 96, 97}) {
        table[static_cast<std::size_t>(prefix)] = true;
    }
    return table;
}();

// What each byte is to a name: kTaken for the bytes a name may hold
// (letters, digits, the space, "&" and "-"), kLetter as well for an ASCII
// letter; so that the usual name costs one lookup per byte.
constexpr std::uint8_t kTaken = 1;
constexpr std::uint8_t kLetter = 2;
constexpr std::array<std::uint8_t, 256> kNameByteClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool taken = letter || (c >= '0' && c <= '9') || c == ' ' || c == '&' || c == '-';
        table[c] = static_cast<std::uint8_t>((taken ? kTaken : 0) | (letter ? kLetter : 0));
    }
    return table;
}();

int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsPlaceholder(std::string_view tin) {
    return tin.find_first_not_of(tin.front()) == std::string_view::npos || tin == "123456789" ||
           tin == "987654321";
}

bool IsIssuedEin(std::string_view tin) {
    return !kUnassignedEinPrefix[static_cast<std::size_t>(Number(tin.substr(0, 2)))];
}

// An SSN, or an ITIN or ATIN (area 900 to 999 with one of their groups).
bool IsIssuedSsnOrItin(std::string_view tin) {
    const int area = Number(tin.substr(0, 3));
    const int group = Number(tin.substr(3, 2));
    if (area >= 900) {
        return (group >= 50 && group <= 65) || (group >= 70 && group <= 88) || group >= 90;
    }
    return area != 0 && area != 666 && group != 0 && tin.substr(5) != "0000";
}

bool IsServiceNameByte(unsigned char c) {
    return (kNameByteClass[c] & kTaken) != 0;
}

// Writes the TIN findings of record `i`; returns whether there was one.
bool CheckTin(const ReviewTable& table, std::size_t i, Report& report) {
    const std::string_view tin = table.tins[i];
    if (tin.size() != 9) {
        return false;  // step 1 leaves none such; nothing to say of it here
    }
    if (IsPlaceholder(tin)) {
        report.WriteLine("Line ", i, " - TIN ", tin,
                         " looks like a placeholder, not a real number.");
        return true;
    }
    bool found = false;
    const std::string_view type = table.types[i];
    if (type == "1" && !IsIssuedEin(tin)) {
        report.WriteLine("Line ", i, " - TIN ", tin,
                         " is not an EIN the IRS issues: no EIN begins with ", tin.substr(0, 2),
                         ".");
        found = true;
    } else if (type == "2" && !IsIssuedSsnOrItin(tin)) {
        report.WriteLine("Line ", i, " - TIN ", tin,
                         " is neither an SSN nor an ITIN that is issued.");
        found = true;
    } else if (type == "3" && !IsIssuedSsnOrItin(tin) && !IsIssuedEin(tin)) {
        report.WriteLine("Line ", i, " - TIN ", tin,
                         " is neither an SSN or ITIN nor an EIN that is issued.");
        found = true;
    }
    // The digits are those written: the forms hold nine digits, which step 1
    // only took the dashes from.
    const TinForm form = table.fields->tinForms[i];
    if (form == TinForm::kSsn && type == "1") {
        report.WriteLine("Line ", i, " - TIN was written as an SSN (", tin.substr(0, 3), "-",
                         tin.substr(3, 2), "-", tin.substr(5), ") but its type is 1, EIN.");
        found = true;
    } else if (form == TinForm::kEin && type == "2") {
        report.WriteLine("Line ", i, " - TIN was written as an EIN (", tin.substr(0, 2), "-",
                         tin.substr(2), ") but its type is 2, SSN.");
        found = true;
    }
    return found;
}

// Writes the name findings of record `i`; returns whether there was one.
bool CheckName(std::string_view name, std::size_t i, Report& report) {
    if (name.empty()) {
        report.WriteLine("Line ", i, " - Name is empty.");
        return true;
    }
    // The usual name: every byte taken, a letter among them. The scan stops
    // at the first byte that is not taken; such a name is looked at again.
    bool letter = false;
    bool allTaken = true;
    for (const char c : name) {
        const std::uint8_t kind = kNameByteClass[static_cast<unsigned char>(c)];
        if ((kind & kTaken) == 0) {
            allTaken = false;
            break;
        }
        letter = letter || (kind & kLetter) != 0;
    }
    if (allTaken && letter && name.size() <= kMaxServiceNameLength) {
        return false;
    }
    letter = std::any_of(name.begin(), name.end(), [](char c) {
        return (kNameByteClass[static_cast<unsigned char>(c)] & kLetter) != 0;
    });
    bool found = false;
    if (!letter) {
        report.WriteLine("Line ", i, " - Name holds no letter.");
        found = true;
    }
    std::size_t characters = 0;
    std::vector<std::string> untaken;
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char character = DecodeUtf8At(name, at);
        const auto byte = static_cast<unsigned char>(name[at]);
        ++characters;
        if (!IsServiceNameByte(byte)) {
            std::string shown;
            if (character.valid && character.length > 1) {
                shown = name.substr(at, character.length);
            } else if (byte == '\t') {
                shown = "tab";
            } else {
                shown = HexCode(byte);
            }
            if (std::find(untaken.begin(), untaken.end(), shown) == untaken.end()) {
                untaken.push_back(std::move(shown));
            }
        }
        at += character.length;
    }
    if (!untaken.empty()) {
        std::string list;
        for (const std::string& shown : untaken) {
            list += list.empty() ? "" : " ";
            list += shown;
        }
        report.WriteLine("Line ", i, " - Name holds characters the service does not take: ", list,
                         ".");
        found = true;
    }
    if (characters > kMaxServiceNameLength) {
        report.WriteLine("Line ", i,
                         " - Name is longer than 40 characters, the most the service's file "
                         "format gives a name.");
        found = true;
    }
    return found;
}

}  // namespace

std::int64_t FlagLikelyRejections(const ReviewTable& table, Report& report) {
    report.WriteLine(
        "STEP 6. LOOK FOR RECORDS THE SERVICE IS LIKELY TO ANSWER WITH AN ERROR. THEY STAY IN "
        "THE FILE.");
    report.WriteLine();
    std::int64_t flagged = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool tinFinding = CheckTin(table, i, report);
        const bool nameFinding = CheckName(table.names[i], i, report);
        flagged += tinFinding || nameFinding ? 1 : 0;
    }
    if (flagged == 0) {
        report.WriteLine("No such records were found.");
    }
    report.WriteLine();
    return flagged;
}

}  // namespace orrindale::review
