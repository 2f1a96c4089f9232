// The status line after a conversion, which RunJob puts in its JobEnd.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "window/jobs.h"

namespace orrindale::window {

// "Tin Match Results.xlsx: 1,234 records, 1,100 matched (89.1%)."
std::string ConversionStatus(std::uint64_t records, std::uint64_t matched);

}  // namespace orrindale::window
