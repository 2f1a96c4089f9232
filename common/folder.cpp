// Folder of a chosen path, resolved against the current directory.
#include "common/folder.h"

#include <system_error>

#include "common/file_error.h"

namespace orrindale {

Expected<std::filesystem::path> FolderOfPath(const std::filesystem::path& path) {
    std::error_code ec;
    // An empty path names the current directory itself, whose folder is its parent.
    std::filesystem::path absolute =
        path.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(path, ec);
    if (ec || absolute.empty()) {
        return Error{ErrorCode::kPathUnresolvable,
                     "Could not find the folder of " + Quoted(path) + ": " +
                         (ec ? SystemReason(ec) : std::string("the path is empty")) + "."};
    }
    // Dots are resolved by the text of the path alone, as Windows does. A path
    // that ends in a separator names the file "" in its folder; separators
    // left over from doubled ones are dropped after the file name.
    std::filesystem::path folder = absolute.lexically_normal().parent_path();
    while (folder.has_relative_path() && !folder.has_filename()) {
        folder = folder.parent_path();
    }
    return folder;
}

}  // namespace orrindale
