// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

#include "header.h"

namespace bmp {

// The picture the file holds, in its own colours and alpha, in a format
// close to the file's that Qt draws as it stands: 24-bit rows as
// Format_BGR888, palette pictures as 8-bit indices with their colour table
// (1-bit ones as Format_Mono), other opaque pixels as Format_RGB32, and
// premultiplied ARGB where the file leaves some pixels see-through (an
// alpha mask, 64-bit pixels, a transparent embedded PNG). Pixels that
// run-length data skips are see-through too. Whatever the bytes, the same
// bytes give the same picture; what is no picture throws Error.

// From the pixel data that header places: size is header.pixelBytes.
QImage DecodePixels(const Header& header, const std::uint8_t* pixels, std::size_t size);

// For uncompressed 1- and 8-bit pixels and large 24-bit ones, whose
// stored rows are the picture's rows byte for byte: the picture, sized and with its colour
// table, for the caller to read the rows into; stored row r is picture
// row PictureRow(header, r). A null picture for any other layout.
QImage PictureForStoredRows(const Header& header);
int PictureRow(const Header& header, std::int64_t storedRow);

// From a whole file in memory.
QImage Decode(const std::uint8_t* data, std::size_t size);

} // namespace bmp
