// A 32-bit icon with an alpha channel, drawn into a DIB section from the
// shared art; the mask is empty, since the alpha channel says what shows.
#include "app_icon.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "window/icon_art.h"

namespace orrindale::win32 {

namespace {

struct DeleteBitmap {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteBitmap>;

}  // namespace

UniqueIcon MakeAppIcon(int size) {
    const auto& art = window::kSmallIconArt;
    const int artSize = static_cast<int>(art.size());
    const int scale = std::max(1, size / artSize);
    const int side = artSize * scale;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueBitmap mask(CreateBitmap(side, side, 1, 1, nullptr));
    if (!colour || !mask || bits == nullptr) {
        return UniqueIcon();
    }

    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const char letter =
                art[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
            std::uint32_t pixel = 0;  // transparent
            if (const std::optional<window::RgbColour> shade = window::IconArtColour(letter)) {
                pixel = 0xFF000000U | (std::uint32_t{shade->red} << 16) |
                        (std::uint32_t{shade->green} << 8) | std::uint32_t{shade->blue};
            }
            pixels[y * side + x] = pixel;
        }
    }

    ICONINFO icon = {};
    icon.fIcon = TRUE;
    icon.hbmColor = colour.Get();
    icon.hbmMask = mask.Get();
    return UniqueIcon(CreateIconIndirect(&icon));  // copies both bitmaps
}

}  // namespace orrindale::win32
