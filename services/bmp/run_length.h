// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "header.h"

namespace bmp {

// Where a stored row's commands begin in the data, and the column drawing
// resumes at there; a row the data jumps over or never reaches has none.
// Every command moves forward, so a row is entered once and left once, and
// its pixels come only from the commands in between. The memory budget
// bounds the data's bytes, and the side limit a column, to 32 bits.
struct RowStart {
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t at = kNone;
    std::int32_t x = 0;
};
static_assert(kMemoryBudget < RowStart::kNone && kMaxSidePixels <= std::numeric_limits<std::int32_t>::max());

// Run-length data (RLE8, RLE4, OS/2 RLE24) as the file stores it, walked
// once for where each row starts, and what its pixels become: 8-bit
// indices with the palette, one index spare made see-through for the
// pixels the data skips; 32-bit colours where every index is used and
// some are skipped, or for RLE24, see-through 0 where any are skipped.
struct RunLengthData {
    PixelLayout form = PixelLayout::Rle8;
    int width = 0;
    int height = 0;
    bool topDown = false;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::vector<RowStart> rows; // by stored row
    QImage::Format format = QImage::Format_Indexed8;
    QList<QRgb> colourTable; // of Format_Indexed8
    Palette palette{};       // RLE8 and RLE4 indices made 32-bit colours
    std::uint8_t spare = 0;  // the see-through index, where pixels are skipped

    QSize pictureSize() const { return {width, height}; }
};

// Bytes a picture's row index takes beside its data.
inline std::uint64_t RowIndexBytes(std::int64_t height)
{
    return static_cast<std::uint64_t>(height) * sizeof(RowStart);
}

// Run-length data of `size` bytes, walked whole, kept as it is.
std::shared_ptr<const RunLengthData> ReadRunLength(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size,
                                                   const Header& header);

// The pixels inside `part` (upright, within the picture) in the data's
// format: runs past the right edge clipped, pixels the data never reaches
// see-through. Every pixel is opaque or wholly see-through, which in
// straight and premultiplied form alike is 0.
QImage RunLengthPart(const RunLengthData& data, const QRect& part);

} // namespace bmp
