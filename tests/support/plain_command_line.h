// The command line with its errors going elsewhere than to a terminal, as most
// tests run it. orrindale-cli's main always says whether standard error is
// one, so the library takes that; this plain call lives with the tests.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"

namespace orrindale::cli {

inline int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Run(args, out, err, std::nullopt);
}

}  // namespace orrindale::cli
