// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

#include "header.h"

namespace bmp {

// Run-length data (RLE8, RLE4, OS/2 RLE24) of `size` bytes, decoded whole:
// runs past the right edge clipped, pixels the data never reaches made
// see-through. Every pixel is opaque or wholly see-through, which in
// straight and premultiplied form alike is 0.
QImage DecodeRunLengthPicture(const std::uint8_t* pixels, std::size_t size, const Header& header);

} // namespace bmp
