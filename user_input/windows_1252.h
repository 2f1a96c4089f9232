// The Windows-1252 code page, which ToUtf8 falls back on for text that is not
// UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace orrindale {

// Decodes Windows-1252 text into UTF-8. The five bytes that have no character
// in that code page (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the code point of
// the same number, so no byte is ever lost.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace orrindale
