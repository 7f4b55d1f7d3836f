// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "words32.h"

#include <cstring>

#include "byte_order.h"
#include "pixel_rows.h"

namespace bmp {

void MakeNativeWords(QImage& pixels)
{
    // Zero leaves an ARGB32 pixel's stored alpha as it is when combined below.
    const std::uint32_t set = pixels.format() == QImage::Format_RGB32 ? kOpaque : 0;
    const int width = pixels.width(), height = pixels.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* bytes = pixels.scanLine(y);
        for (int x = 0; x < width; ++x, bytes += 4) {
            // All four bytes are read before any is overwritten, which lets the row be converted
            // in place.
            const std::uint32_t pixel = LittleU32(bytes) | set;
            std::memcpy(bytes, &pixel, sizeof pixel);
        }
    }
}

} // namespace bmp
