// Wording of the file errors shown to the user.
#include "common/file_error.h"

#include <cctype>
#include <system_error>

#include "common/encoding.h"

namespace orrindale {

// The path as UTF-8 in a plain std::string; the copy is needed because u8string uses char8_t.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(std::string_view text) {
#ifdef _WIN32
    // Names are UTF-16 on Windows. A std::string would be read in the ANSI
    // code page, and malformed UTF-8 would throw; text that isn't UTF-8 is
    // taken as Windows-1252, as the files we read are.
    const std::string utf8 = ToUtf8(text);
#else
    // Names are bytes on POSIX, whatever their encoding.
    const std::string_view utf8 = text;
#endif
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Adds the quotes around the path but doesn't escape any inside it; the result is for messages,
// not for parsing.
std::string Quoted(const std::filesystem::path& path) {
    std::string text = "\"";
    text += PathText(path);
    text += '"';
    return text;
}

std::string SystemReason(int errnoValue) {
    return SystemReason(std::error_code(errnoValue, std::generic_category()));
}

// Puts the first letter in lower case because FileError places the reason after a colon, in the
// middle of a sentence.
std::string SystemReason(const std::error_code& error) {
    std::string reason = error.message();
    if (!reason.empty()) {
        // The cast to unsigned char is required: tolower is undefined for negative values other
        // than EOF, which a non-ASCII first byte could produce.
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return reason;
}

Error ReadError(const std::filesystem::path& path, std::string_view reason) {
    return {ErrorCode::kCannotRead,
            "Could not read " + Quoted(path) + ": " + std::string(reason) + "."};
}

Error WriteError(const std::filesystem::path& path, std::string_view reason) {
    return {ErrorCode::kCannotWrite,
            "Could not write " + Quoted(path) + ": " + std::string(reason) + "."};
}

Error OutOfMemoryError(std::string_view job, const std::filesystem::path& path) {
    return {ErrorCode::kOutOfMemory,
            "Not enough memory to " + std::string(job) + " " + PathText(path) + "."};
}

}  // namespace orrindale
