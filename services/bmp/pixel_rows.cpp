// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "pixel_rows.h"

#include <new>

#include "picture_memory.h"

namespace bmp {

// Turns the null image of a failed allocation into an exception, so callers need no check of their
// own.
QImage NewPicture(const Header& header, QImage::Format format)
{
    QImage image = NewPictureMemory(static_cast<int>(header.width), static_cast<int>(header.height), format);
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

QList<QRgb> ColourTable(const Header& header, unsigned bits)
{
    // The palette must hold at least 1 << bits entries: 16 for 4 bits.
    return QList<QRgb>(header.palette.begin(), header.palette.begin() + (1 << bits));
}

} // namespace bmp
