// Folder of a chosen path, resolved against the current directory.
#include "common/folder.h"

#include <string>
#include <string_view>
#include <system_error>

#include "common/file_error.h"
#include "common/platform.h"

namespace orrindale {
namespace {

#ifdef _WIN32
bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Where the component that starts at `at` ends, past its separator.
std::size_t SkipComponent(std::wstring_view text, std::size_t at) {
    while (at < text.size() && !IsSeparator(text[at])) {
        ++at;
    }
    return at < text.size() ? at + 1 : at;
}

// The length of the root of a full Windows path: "C:\", a share's
// "\\server\share", or either behind the long-path prefix "\\?\" ("\\?\C:\",
// "\\?\UNC\server\share").
std::size_t RootLength(std::wstring_view text) {
    std::size_t at = 0;
    if (text.starts_with(L"\\\\?\\UNC\\") || text.starts_with(L"\\\\.\\UNC\\")) {
        at = 8;
    } else if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        at = 4;
    } else if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
        at = 2;
    } else {
        return text.size() >= 3 && text[1] == L':' && IsSeparator(text[2]) ? 3 : 0;
    }
    if (at == 4) {  // a drive behind the prefix
        return text.size() >= 7 && text[5] == L':' ? 7 : at;
    }
    // The server and the share; the share's root stands without its separator.
    at = SkipComponent(text, SkipComponent(text, at));
    return at > 0 && IsSeparator(text[at - 1]) ? at - 1 : at;
}

// The folder of a full path, the system's resolver having taken out "." and
// "..": everything before its last component, without trailing separators
// unless they make the root.
std::filesystem::path FolderOfFullPath(const std::filesystem::path& full) {
    const std::wstring& text = full.native();
    const std::size_t root = RootLength(text);
    std::size_t end = text.size();
    while (end > root && !IsSeparator(text[end - 1])) {
        --end;  // the last component
    }
    while (end > root && IsSeparator(text[end - 1])) {
        --end;  // its separators, doubled ones too
    }
    return text.substr(0, end);
}
#else
// Dots are resolved by the text of the path alone, as Windows does. A path
// that ends in a separator names the file "" in its folder; separators left
// over from doubled ones are dropped after the file name.
std::filesystem::path FolderOfFullPath(const std::filesystem::path& full) {
    std::filesystem::path folder = full.lexically_normal().parent_path();
    while (folder.has_relative_path() && !folder.has_filename()) {
        folder = folder.parent_path();
    }
    return folder;
}
#endif

}  // namespace

Expected<std::filesystem::path> FolderOfPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute;
    // An empty path names the current directory itself, whose folder is its parent.
    if (path.empty()) {
        absolute = std::filesystem::current_path(ec);
    } else {
        ec = platform::AbsolutePath(path, absolute);
    }
    if (ec || absolute.empty()) {
        return Error{ErrorCode::kPathUnresolvable,
                     "Could not find the folder of " + Quoted(path) + ": " +
                         (ec ? SystemReason(ec) : std::string("the path is empty")) + "." +
                         (NextStep(ec).empty() ? "" : " " + std::string(NextStep(ec)))};
    }
    return FolderOfFullPath(absolute);
}

}  // namespace orrindale
