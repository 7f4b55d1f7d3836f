// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

#include "header.h"

namespace bmp {

// The picture the file holds, in its own colours and alpha: Format_RGB32
// where every pixel is opaque, premultiplied ARGB where the file leaves
// some pixels see-through (an alpha mask, 64-bit pixels, run-length data
// that skips pixels, a transparent embedded PNG). Whatever the bytes, the
// same bytes give the same picture; what is no picture throws Error.

// From the pixel data that header places: size is header.pixelBytes.
QImage DecodePixels(const Header& header, const std::uint8_t* pixels, std::size_t size);

// From a whole file in memory.
QImage Decode(const std::uint8_t* data, std::size_t size);

} // namespace bmp
