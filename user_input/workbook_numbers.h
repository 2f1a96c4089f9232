// How a workbook cell shows the number it stores, which the workbook reader
// gives as a General cell would.
#pragma once

#include <string>
#include <string_view>

namespace orrindale {

// The text of a number stored as `stored` ("123456789", "1.2345E+8",
// "0.30000000000000004") as a General cell shows it: an integral value with
// all its digits and no ".0" or exponent, any other with at most 15
// significant digits. Text that is no number is given as it stands.
std::string GeneralNumberText(std::string_view stored);

}  // namespace orrindale
