// Wording of the file errors shown to the user.
#include "base/file_error.h"

#include <cctype>
#include <system_error>
#include <utility>

namespace orrindale {

// Turns a failed file operation into an Error whose message names the file, the reason and, for
// some causes, a next step. The read, write and remove helpers differ in code and verb and all end
// in FileError, which joins the words; their forms without a reason first take one from
// SystemReason. The out-of-memory error is put together apart from them, with no cause to look up.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Quoted(const std::filesystem::path& path) {
    std::string text = "\"";
    text += PathText(path);
    text += '"';
    return text;
}

std::string SystemReason(int errnoValue) {
    return SystemReason(std::error_code(errnoValue, std::generic_category()));
}

std::string SystemReason(const std::error_code& error) {
    std::string reason = error.message();
    if (!reason.empty()) {
        // The cast to unsigned char matters: std::tolower is undefined for a negative value, which
        // a byte beyond ASCII would be where char is signed.
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return reason;
}

std::error_code FromErrno(int errnoValue) {
    return {errnoValue, std::generic_category()};
}

std::string_view NextStep(const std::error_code& cause) {
    // A default-made cause holds no error, so callers that pass none get no advice.
    if (!cause) {
        return {};
    }
    // The condition, so that the system's own codes (Windows' among them)
    // compare as the portable ones.
    const std::error_condition condition = cause.default_error_condition();
    if (condition == std::errc::no_such_file_or_directory) {
        return "Check the name and the folder.";
    }
    if (condition == std::errc::permission_denied) {
        return "Choose a folder you can write to, or ask for access.";
    }
    if (condition == std::errc::no_space_on_device) {
        return "Free some space on that disk and try again.";
    }
    return {};
}

// The final period is added here, so `reason` must come without one. Reading "a.txt" with ENOENT
// gives the reason, the period, a space and then "Check the name and the folder."
Error FileError(ErrorCode code, std::string_view verb, const std::filesystem::path& path,
                std::string_view reason, const std::error_code& cause) {
    std::string message = "Could not ";
    message += verb;
    message += ' ';
    message += Quoted(path);
    message += ": ";
    message += reason;
    message += '.';
    if (const std::string_view step = NextStep(cause); !step.empty()) {
        message += ' ';
        message += step;
    }
    return {code, std::move(message)};
}

Error ReadError(const std::filesystem::path& path, std::string_view reason,
                const std::error_code& cause) {
    return FileError(ErrorCode::kCannotRead, "read", path, reason, cause);
}

Error ReadError(const std::filesystem::path& path, const std::error_code& cause) {
    // The string from SystemReason lives until the call is over, and FileError copies its words
    // into the message, so no view outlasts it.
    return ReadError(path, SystemReason(cause), cause);
}

Error WriteError(const std::filesystem::path& path, std::string_view reason,
                 const std::error_code& cause) {
    return FileError(ErrorCode::kCannotWrite, "write", path, reason, cause);
}

Error WriteError(const std::filesystem::path& path, const std::error_code& cause) {
    return WriteError(path, SystemReason(cause), cause);
}

Error RemoveError(const std::filesystem::path& path, std::string_view reason,
                  const std::error_code& cause) {
    return FileError(ErrorCode::kCannotWrite, "remove", path, reason, cause);
}

Error RemoveError(const std::filesystem::path& path, const std::error_code& cause) {
    return RemoveError(path, SystemReason(cause), cause);
}

Error OutOfMemoryError(std::string_view job, const std::filesystem::path& path) {
    return {ErrorCode::kOutOfMemory,
            "Not enough memory to " + std::string(job) + " " + Quoted(path) + "."};
}

}  // namespace orrindale
