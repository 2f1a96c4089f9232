// How the fuzz targets report a broken rule: a message on standard error with
// the offending text, then a trap, which libFuzzer records as a crash and
// saves the input for.
#pragma once

#include <string_view>

namespace orrindale::fuzz {

// Stops the process with `rule` and `text` (shown with its bytes escaped)
// when `holds` is false.
void Require(bool holds, std::string_view rule, std::string_view text = {});

}  // namespace orrindale::fuzz
