// Folder of a chosen path, resolved against the current directory.
#include "safe_output/folder.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_error.h"
#include "platform/platform.h"

namespace orrindale {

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
