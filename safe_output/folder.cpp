// Folder of a chosen path, resolved against the current directory.
#include "safe_output/folder.h"

#include <string>
#include <string_view>
#include <system_error>

#include "base/file_error.h"
#include "platform/platform.h"

namespace orrindale {

// Makes the path absolute through the platform layer, then lets FolderOfFullPath drop the last
// component; a system error or an empty result becomes kPathUnresolvable before that call.
Expected<std::filesystem::path> FolderOfPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute;
    // An empty path names the current directory itself, whose folder is its parent.
    if (path.empty()) {
        ec = platform::CurrentFolder(absolute);
    } else {
        ec = platform::AbsolutePath(path, absolute);
    }
    if (ec || absolute.empty()) {
        return FileError(ErrorCode::kPathUnresolvable, "find the folder of", path,
                         ec ? SystemReason(ec) : std::string("the path is empty"), ec);
    }
    return platform::FolderOfFullPath(absolute);
}

std::string InCaseOf(std::string_view name, std::string_view stem) {
    if (!platform::kNamesIgnoreCase) {
        return std::string(name);
    }
    // Folds A to Z only; other bytes pass unchanged, so an accented letter in another case counts
    // as a mismatch.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // Keeps name[k] and the later substr within the name.
    if (name.size() < stem.size()) {
        return std::string(name);
    }
    for (std::size_t k = 0; k < stem.size(); ++k) {
        if (lower(name[k]) != lower(stem[k])) {
            return std::string(name);
        }
    }
    std::string spelled(stem);
    // What follows the stem is lowercased, not kept: with stem "Report", "REPORT A.TXT" becomes
    // "Report a.txt".
    for (const char c : name.substr(stem.size())) {
        spelled += lower(c);
    }
    return spelled;
}

}  // namespace orrindale
