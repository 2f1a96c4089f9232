// UTF-8 validation, Windows-1252 decoding and character-safe cutting.
#include "user_input/encoding.h"

#include <cstdint>

#include "platform/platform.h"
#include "windows_1252.h"

namespace orrindale {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0U | (codePoint >> 6));
        out += static_cast<char>(0x80U | (codePoint & 0x3FU));
    } else {
        out += static_cast<char>(0xE0U | (codePoint >> 12));
        out += static_cast<char>(0x80U | ((codePoint >> 6) & 0x3FU));
        out += static_cast<char>(0x80U | (codePoint & 0x3FU));
    }
}

Utf8Char DecodeUtf8At(std::string_view text, std::size_t at) {
    constexpr char32_t kReplacement = 0xFFFD;
    const Utf8Char malformed{kReplacement, 1, false};
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the second byte
    unsigned char high = 0xBF;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return malformed;
    }
    if (text.size() - at < length) {
        return malformed;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return malformed;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (!IsContinuation(byte)) {
            return malformed;
        }
        codePoint = (codePoint << 6) | (byte & 0x3FU);
    }
    return {codePoint, length, true};
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;  // the usual case, without a call
            continue;
        }
        const Utf8Char c = DecodeUtf8At(text, i);
        if (!c.valid) {
            return false;
        }
        i += c.length;
    }
    return true;
}

std::string ToUtf8(std::string_view text) {
    return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

std::string_view CutToBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    if (!IsValidUtf8(text)) {
        return text.substr(0, maxBytes);
    }
    // The text is longer than maxBytes, so every cut we try lies inside it.
    std::size_t cut = 0;
    for (;;) {
        const std::size_t next = cut + DecodeUtf8At(text, cut).length;
        if (next > maxBytes) {
            return text.substr(0, cut);
        }
        cut = next;
    }
}

std::filesystem::path PathFromText(std::string_view text) {
    // UTF-16 names: a std::string would be read in the ANSI code page, and
    // malformed UTF-8 would throw; text that isn't UTF-8 is taken as
    // Windows-1252, as the files we read are. Names of bytes are kept as
    // they are, whatever their encoding.
    const std::string utf8 = platform::kNamesAreUtf16 ? ToUtf8(text) : std::string(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace orrindale
