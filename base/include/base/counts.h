// Counts as people read them: digits grouped by thousands, and a noun that
// agrees with its number ("1 record", "65,767 records").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orrindale {

// `number` in digits grouped by thousands: 1048576 as "1,048,576".
std::string WithThousands(std::uint64_t number);

// `count` with thousands separators and `one` or `many` after it:
// CountOf(1, "record", "records") is "1 record", CountOf(65767, ...)
// "65,767 records".
std::string CountOf(std::uint64_t count, std::string_view one, std::string_view many);

}  // namespace orrindale
