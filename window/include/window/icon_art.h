// Header only, constants: the application icon's art in the classic 16-colour
// palette, pixel by pixel at 16 pixels. The Qt window draws it (and its larger
// version) with QPainter, the Win32 window turns it into an icon handle.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "window/colours.h"

namespace orrindale::window {

inline constexpr RgbColour kIconOutline = {0, 0, 0};
inline constexpr RgbColour kIconPaper = {255, 255, 255};
inline constexpr RgbColour kIconFold = {192, 192, 192};
inline constexpr RgbColour kIconRecord = {0, 0, 128};
inline constexpr RgbColour kIconSeal = {0, 128, 0};
inline constexpr RgbColour kIconTick = {255, 255, 255};

// K outline, W paper, G fold, N records, E seal (the tick is paper showing
// through); '.' is transparent.
// clang-format off
inline constexpr std::array<std::string_view, 16> kSmallIconArt = {
    ".KKKKKKKKK......",
    ".KWWWWWWWKK.....",
    ".KWWWWWWWKGK....",
    ".KWWWWWWWKKKK...",
    ".KWWWWWWWWWWK...",
    ".KWNNNNNNNWWK...",
    ".KWWWWWWWWWWK...",
    ".KWNNNNNNNWWK...",
    ".KWWWWWWWWEEEE..",
    ".KWNNNNNWEEEEEE.",
    ".KWWWWWWEEEEEEWE",
    ".KWWWWWWEWEEEWWE",
    ".KWWWWWWEWWEWWEE",
    ".KWWWWWWEEWWWEEE",
    ".KWWWWWWWEEWEEE.",
    ".KKKKKKKKKEEEE..",
};
// clang-format on

// The colour of one letter of kSmallIconArt; none where the icon is transparent.
constexpr std::optional<RgbColour> IconArtColour(char letter) {
    switch (letter) {
        case 'K':
            return kIconOutline;
        case 'W':
            return kIconPaper;
        case 'G':
            return kIconFold;
        case 'N':
            return kIconRecord;
        case 'E':
            return kIconSeal;
        default:
            return std::nullopt;
    }
}

}  // namespace orrindale::window
