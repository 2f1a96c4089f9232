// A whole file written in one go through a TemporaryFile: what the commit
// journal needs, kept out of the library's interface.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace orrindale {

// Writes `content` to `target` through a TemporaryFile.
Status WriteFileAtomically(const std::filesystem::path& target, std::string_view content);

}  // namespace orrindale
