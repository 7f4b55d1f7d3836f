// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QList>

#include <cstddef>
#include <cstdint>

#include "header.h"

namespace bmp {

// What the header and pixel phases share about a picture's pixels and
// rows.

inline constexpr std::uint32_t kOpaque = 0xff000000u;

// Blue, green, red bytes, as palettes and 24- and 32-bit pixels store them,
// as an opaque 0xffRRGGBB.
inline std::uint32_t FromBgr(const std::uint8_t* bytes)
{
    return kOpaque | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
}

inline std::uint64_t Area(const Header& header)
{
    return static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
}

// Bytes in one stored row, padded to four.
inline std::size_t Stride(const Header& header)
{
    return static_cast<std::size_t>((header.width * header.bitCount + 31) / 32 * 4);
}

// Run-length and Modified Huffman data: runs and codes cross rows, so
// the data is decoded whole.
inline bool CrossesRows(PixelLayout layout)
{
    return layout == PixelLayout::Rle8 || layout == PixelLayout::Rle4 || layout == PixelLayout::Rle24
        || layout == PixelLayout::Huffman;
}

// A picture of the header's size, or std::bad_alloc where its memory
// cannot be had.
QImage NewPicture(const Header& header, QImage::Format format);

// The palette as a picture's colour table: entries for every index the
// pixels can hold, black past the file's own.
QList<QRgb> ColourTable(const Header& header, unsigned bits);

// Stored row r is picture row PictureRow(header, r).
inline int PictureRow(const Header& header, std::int64_t storedRow)
{
    return static_cast<int>(header.topDown ? storedRow : header.height - 1 - storedRow);
}

template <typename Pixel = std::uint32_t>
Pixel* Row(QImage& image, const Header& header, std::int64_t storedRow)
{
    return reinterpret_cast<Pixel*>(image.scanLine(PictureRow(header, storedRow)));
}

} // namespace bmp
