// The folder a job writes its output into: the folder of the file the user chose.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace orrindale {

// Makes `path` absolute against the current directory and drops its last
// component, which always counts as a file name (so the folder of a path that
// names a folder is its parent, and an empty path gives the parent of the
// current directory). Trailing separators are removed, except the one that
// makes a root (so "/list.txt" gives "/" and "C:\list.txt" gives "C:\").
// Fails with kPathUnresolvable when the path can't be made absolute.
Expected<std::filesystem::path> FolderOfPath(const std::filesystem::path& path);

// `name` spelled as `stem` spells its start, where the file system takes the
// two for one name: on Windows, which ignores case, "ready for tin match 2.TXT"
// in the case of "Ready for TIN Match" is "Ready for TIN Match 2.txt". Names
// are left as they are elsewhere.
std::string InCaseOf(std::string_view name, std::string_view stem);

}  // namespace orrindale
