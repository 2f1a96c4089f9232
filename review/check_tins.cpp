// Step 1: bring every TIN into the nine-digit form that the upload expects.
#include <algorithm>
#include <string_view>

#include "steps.h"

namespace orrindale::review {
namespace {

constexpr std::size_t kTinLength = 9;
constexpr std::string_view kAllZeros = "000000000";

// Removes every `c` from `tin`; returns whether there was one.
bool StripCharacter(std::string& tin, char c) {
    const auto newEnd = std::remove(tin.begin(), tin.end(), c);
    if (newEnd == tin.end()) {
        return false;
    }
    tin.erase(newEnd, tin.end());
    return true;
}

bool HasNonDigit(std::string_view tin) {
    return std::any_of(tin.begin(), tin.end(), [](char c) { return c < '0' || c > '9'; });
}

// Most TINs are fine as they stand; they need no copy and give no finding.
bool IsCleanTin(std::string_view tin) {
    return tin.size() == kTinLength && !HasNonDigit(tin) && tin != kAllZeros;
}

}  // namespace

void CheckTins(ReviewTable& table, Report& report, TinCounters& counters) {
    report.WriteLine("STEP 1. VERIFY TIN HAS 9 DIGITS. NO DASHES. ONLY DIGITS. AND NOT 000000000.");
    report.WriteLine();

    DeleteList deleteList(table.size());
    std::string tin;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (IsCleanTin(table.tins[i])) {
            continue;
        }
        tin = table.tins[i];
        if (StripCharacter(tin, '-')) {
            report.WriteLine("Line ", i, " - Dashes removed from TIN.");
        }
        // Only the space: a tab is left in place and condemns the TIN below.
        if (StripCharacter(tin, ' ')) {
            report.WriteLine("Line ", i, " - Spaces removed from TIN.");
        }
        const std::size_t length = tin.size();
        if (length < kTinLength) {
            // The sentence says "A 0" however many zeros were added.
            report.WriteLine("Line ", i, " - TIN length is ", length,
                             " (too short).  Needs to be 9 digits in length. A 0 has been "
                             "added at the beginning.");
            tin.insert(0, kTinLength - length, '0');
            ++counters.tinTooShort;
        }
        if (length > kTinLength) {
            report.WriteLine("Line ", i, " - TIN length is ", length,
                             " (too long).  Needs to be 9 digits in length. Record deleted.");
            ++counters.tinTooLong;
            deleteList.Mark(i);
        }
        if (!deleteList.Contains(i) && HasNonDigit(tin)) {
            report.WriteLine("Line ", i, " - TIN (", tin,
                             ") contains non-numeric characters. Record deleted.");
            deleteList.Mark(i);
        }
        // The IRS never issues 000000000; it is what an empty TIN pads to.
        if (tin == kAllZeros) {
            report.WriteLine("Line ", i, " - TIN is 000000000. Record deleted.");
            deleteList.Mark(i);
        }
        table.tins.Set(i, tin);
    }

    report.WriteLinesHighestFirst(
        "Line %i removed. TIN length too long or contains alpha characters.",
        RemoveMarkedRecords(table, deleteList));
    report.WriteLine();
}

}  // namespace orrindale::review
