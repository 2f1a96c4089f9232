// The names of the ready files: a long list goes out as several, numbered from
// the second on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orrindale::review {

// The name of ready file `part` (counting from 1): "Ready for TIN Match.txt"
// for the first, "Ready for TIN Match 2.txt" for the second and so on.
std::string ReadyFileName(std::int64_t part);

// True for the names of ready files: "Ready for TIN Match.txt", and
// "Ready for TIN Match N.txt" with N a decimal number of 2 or more, written
// without leading zeros.
bool IsReadyFileName(std::string_view name);

}  // namespace orrindale::review
