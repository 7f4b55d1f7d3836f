// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "premultiply.h"

namespace bmp {

void PremultiplyInPlace(QImage& picture)
{
    // The size taken once: a pixel's store could otherwise be taken to
    // change it, and the compiler would run one pixel at a time.
    const int width = picture.width(), height = picture.height();
    if (picture.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < height; ++y) {
            auto* pixel = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                pixel[x] = Premultiplied(pixel[x]);
        }
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else if (picture.format() == QImage::Format_RGBA64) {
        for (int y = 0; y < height; ++y) {
            auto* pixel = reinterpret_cast<QRgba64*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                pixel[x] = pixel[x].premultiplied();
        }
        picture.reinterpretAsFormat(QImage::Format_RGBA64_Premultiplied);
    }
}

} // namespace bmp
