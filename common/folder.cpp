// Folder of a chosen path, resolved against the current directory.
#include "common/folder.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

std::string InCaseOf(std::string_view name, std::string_view stem) {
#ifdef _WIN32
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (name.size() < stem.size()) {
        return std::string(name);
    }
    for (std::size_t k = 0; k < stem.size(); ++k) {
        if (lower(name[k]) != lower(stem[k])) {
            return std::string(name);
        }
    }
    std::string spelled(stem);
    for (const char c : name.substr(stem.size())) {
        spelled += lower(c);
    }
    return spelled;
#else
    (void)stem;
    return std::string(name);
#endif
}

namespace {

std::string NameText(const std::filesystem::path& name) {
    const std::u8string text = name.u8string();
    return std::string(text.begin(), text.end());
}

// Whether `input` is, under any of its names, an output in `folder`.
bool IsOwnOutput(const std::filesystem::path& input, const std::filesystem::path& folder,
                 const std::function<bool(std::string_view name)>& isOutput) {
    if (isOutput(NameText(input.filename()))) {
        return true;
    }
    // Only a file of several names can be an output under another name. On
    // Windows, looking at the outputs opens them, and an output held open
    // can't be replaced: a job committing in this folder meanwhile would fail.
    if (!platform::HasOtherNames(input)) {
        return false;
    }
    std::vector<platform::FolderEntry> entries;
    // A folder we can't list has no outputs we could find; the job reports
    // what it can't do there.
    (void)platform::ListFolder(folder, entries);
    for (const platform::FolderEntry& entry : entries) {
        if (isOutput(NameText(entry.name)) && platform::SameFile(input, folder / entry.name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

Status CheckInputAndOutputs(const std::filesystem::path& input, const std::filesystem::path& folder,
                            std::string_view job, std::string_view inputKind,
                            const std::function<bool(std::string_view name)>& isOutput) {
    const std::string refused = "Could not " + std::string(job) + " " + Quoted(input) + ": ";
    if (platform::IsDeviceFolder(folder)) {
        return Error{ErrorCode::kCannotRead,
                     refused + "a " + std::string(inputKind) +
                         " read from a device or a pipe has no folder for the outputs. Save it "
                         "as a file first."};
    }
    if (IsOwnOutput(input, folder, isOutput)) {
        return Error{ErrorCode::kCannotRead,
                     refused + "Orrindale writes its own outputs under that name. Copy the " +
                         std::string(inputKind) + " to another name and " + std::string(job) +
                         " the copy."};
    }
    return Ok();
}

}  // namespace orrindale
