// What the first fields of a record look like, which lets the comma- and
// tab-separated reader end a quoted field that a stray quote left open.
#pragma once

#include <string_view>

#include "user_input/delimited_reader.h"

namespace orrindale {

// True when `line` starts as a record of a list separated by `separator`:
// the TIN type 1, 2 or 3, the separator, and a TIN field (quoted or not) of
// nine digits, with or without dashes.
bool StartsLikeARecord(std::string_view line, ListSeparator separator);

}  // namespace orrindale
