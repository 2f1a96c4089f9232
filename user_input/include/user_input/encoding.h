// Character encodings of the text files we read: UTF-8, or the Windows-1252
// code page that older Windows programs save in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orrindale {

// One character of UTF-8 text, as DecodeUtf8At finds it.
struct Utf8Char {
    char32_t codePoint = 0;  // U+FFFD when the bytes are no well-formed character
    std::size_t length = 0;  // its bytes in the text: 1 to 4, and 1 when malformed
    bool valid = false;      // false for a malformed, overlong, surrogate or cut-short sequence
};

// The character that starts at byte `at` of `text` (`at` < `text.size()`).
// The one place that reads UTF-8: everything else walks text with it.
Utf8Char DecodeUtf8At(std::string_view text, std::size_t at);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Plain ASCII is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane.
void AppendUtf8(std::string& out, char32_t codePoint);

// `text` as UTF-8: unchanged when it already is, else decoded as Windows-1252.
std::string ToUtf8(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes. When `text` is
// valid UTF-8 the prefix ends on a character boundary; other text is cut at
// `maxBytes` exactly, since its characters are single bytes.
std::string_view CutToBytes(std::string_view text, std::size_t maxBytes);

// The path that `text` (a name the user typed or passed) spells, the inverse
// of PathText (base/file_error.h). On Windows `text` is read as UTF-8, or as
// Windows-1252 when it is not valid UTF-8; on POSIX its bytes are the name.
// Never throws for malformed text.
std::filesystem::path PathFromText(std::string_view text);

}  // namespace orrindale
