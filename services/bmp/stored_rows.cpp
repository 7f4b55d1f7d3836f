// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "stored_rows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "byte_order.h"
#include "channel.h"
#include "pixel_rows.h"
#include "stream_bytes.h"

namespace bmp {

namespace {

// Uncompressed rows that are decoded rather than read straight into the
// picture: read a strip at a time into one buffer, small enough to stay in
// the processor's cache while its rows are decoded, rather than all of
// them into memory of their own first and then read over again from there.
class StoredRows {
public:
    StoredRows(Source& source, const Header& header, const std::uint8_t* lead, std::size_t leadSize)
        : m_source(source)
        , m_header(header)
        , m_lead(lead)
        , m_leadSize(leadSize)
    {
    }

    // Calls decodeRow(rowBytes, storedRow) for each stored row in turn. The
    // last row's padding may be missing, never its pixels.
    template <typename DecodeRow>
    void forEach(DecodeRow decodeRow) const
    {
        const std::size_t stride = Stride(m_header);
        const std::int64_t height = m_header.height;
        if (m_header.pixelOffset + m_header.pixelBytes <= m_leadSize) {
            for (std::int64_t row = 0; row < height; ++row)
                decodeRow(m_lead + m_header.pixelOffset + static_cast<std::size_t>(row) * stride, row);
            return;
        }
        const auto rowsPerStrip = static_cast<std::int64_t>(std::max<std::size_t>(1, kStripBytes / stride));
        const auto stripBytes = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(rowsPerStrip) * stride, m_header.pixelBytes));
        const auto strip = std::make_unique_for_overwrite<std::uint8_t[]>(stripBytes);
        for (std::int64_t first = 0; first < height; first += rowsPerStrip) {
            const std::uint64_t from = static_cast<std::uint64_t>(first) * stride;
            ReadBytes(m_source, m_header.pixelOffset + from, strip.get(),
                 static_cast<std::size_t>(std::min<std::uint64_t>(stripBytes, m_header.pixelBytes - from)));
            const std::int64_t end = std::min(height, first + rowsPerStrip);
            for (std::int64_t row = first; row < end; ++row)
                decodeRow(strip.get() + static_cast<std::size_t>(row - first) * stride, row);
        }
    }

private:
    static constexpr std::size_t kStripBytes = 256 * 1024;

    Source& m_source;
    const Header& m_header;
    const std::uint8_t* m_lead;
    std::size_t m_leadSize;
};

// 2- and 4-bit indices, unpacked to one byte each: a byte at a time, its
// indices from the high bits down, the last byte of a row perhaps in part.
template <unsigned Bits>
void UnpackIndices(const StoredRows& rows, const Header& header, QImage& image)
{
    constexpr unsigned kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    const auto width = static_cast<std::size_t>(header.width);
    const std::size_t wholeBytes = width / kPerByte;
    rows.forEach([&](const std::uint8_t* source, std::int64_t row) {
        std::uint8_t* out = Row<std::uint8_t>(image, header, row);
        for (std::size_t i = 0; i < wholeBytes; ++i, out += kPerByte)
            for (unsigned k = 0; k < kPerByte; ++k)
                out[k] = static_cast<std::uint8_t>(source[i] >> (8 - Bits * (k + 1)) & kMask);
        for (unsigned k = 0; k < width % kPerByte; ++k)
            out[k] = static_cast<std::uint8_t>(source[wholeBytes] >> (8 - Bits * (k + 1)) & kMask);
    });
}

void Decode24(const StoredRows& rows, const Header& header, QImage& image)
{
    const int width = static_cast<int>(header.width);
    rows.forEach([&](const std::uint8_t* source, std::int64_t row) {
        std::uint32_t* out = Row(image, header, row);
        // Four bytes at a time, the fourth the next pixel's, except at the
        // row's end, which may be the file's end.
        int x = 0;
        for (; x + 1 < width; ++x, source += 3)
            out[x] = kOpaque | (LittleU32(source) & 0x00ffffffu);
        out[x] = FromBgr(source);
    });
}

void DecodeMasked(const StoredRows& rows, const Header& header, QImage& image)
{
    const auto& masks = header.masks;
    const int width = static_cast<int>(header.width);

    const MaskedPixel colour(masks);
    // 32-bit pixels with masks of their own: those in Qt's own order were
    // read straight into the picture.
    rows.forEach([&](const std::uint8_t* source, std::int64_t row) {
        std::uint32_t* out = Row(image, header, row);
        for (int x = 0; x < width; ++x, source += 4)
            out[x] = colour(LittleU32(source));
    });
}

// The picture that rows read straight into make, in the file's own
// layout.
QImage PictureForStoredRows(const Header& header)
{
    switch (header.layout) {
    case PixelLayout::Mono: {
        QImage image = NewPicture(header, QImage::Format_Mono);
        image.setColorTable(ColourTable(header, 1));
        return image;
    }
    case PixelLayout::Indices8: {
        QImage image = NewPicture(header, QImage::Format_Indexed8);
        image.setColorTable(ColourTable(header, 8));
        return image;
    }
    case PixelLayout::Bgr24:
        return NewPicture(header, QImage::Format_BGR888);
    case PixelLayout::Words16:
        return NewPicture(header, QImage::Format_RGB16);
    case PixelLayout::Argb32:
        return NewPicture(header, QImage::Format_ARGB32);
    case PixelLayout::Deep64:
        return NewPicture(header, QImage::Format_RGBA64);
    default:
        return NewPicture(header, QImage::Format_RGB32);
    }
}

// Uncompressed rows that are decoded, not read straight into the picture.
QImage DecodeRows(const StoredRows& rows, const Header& header)
{
    switch (header.layout) {
    case PixelLayout::Indices4:
    case PixelLayout::Indices2: {
        QImage image = NewPicture(header, QImage::Format_Indexed8);
        image.setColorTable(ColourTable(header, header.layout == PixelLayout::Indices4 ? 4 : 2));
        if (header.layout == PixelLayout::Indices4)
            UnpackIndices<4>(rows, header, image);
        else
            UnpackIndices<2>(rows, header, image);
        return image;
    }
    case PixelLayout::Rgb24: {
        QImage image = NewPicture(header, QImage::Format_RGB32);
        Decode24(rows, header, image);
        return image;
    }
    default: {
        QImage image =
            NewPicture(header, header.layout == PixelLayout::MaskedAlpha32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        DecodeMasked(rows, header, image);
        return image;
    }
    }
}

bool ReadStraight(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Mono:
    case PixelLayout::Indices8:
    case PixelLayout::Bgr24:
    case PixelLayout::Words16:
    case PixelLayout::Xrgb32:
    case PixelLayout::Argb32:
    case PixelLayout::Deep64:
        return true;
    default:
        return false;
    }
}

} // namespace

QImage DecodeUncompressed(Source& source, const Header& header, const std::uint8_t* lead, std::size_t leadSize,
                          RowOrder order, Rows& held)
{
    if (ReadStraight(header.layout)) {
        QImage picture = PictureForStoredRows(header);
        const std::size_t stride = Stride(header);
        // Rows in the file's order, and padded as QImage pads them, are one
        // read: the kernel copies a buffer for each row dearly.
        if ((header.topDown || order == RowOrder::AsStored)
            && static_cast<std::size_t>(picture.bytesPerLine()) == stride) {
            ReadBytes(source, header.pixelOffset, picture.bits(), static_cast<std::size_t>(header.pixelBytes));
            if (!header.topDown)
                held = Rows::BottomUp;
        } else {
            std::vector<iovec> rows(static_cast<std::size_t>(header.height));
            for (std::size_t row = 0; row < rows.size(); ++row)
                rows[row] = {Row<std::uint8_t>(picture, header, static_cast<std::int64_t>(row)),
                             std::min<std::size_t>(stride, header.pixelBytes - row * stride)};
            source.read(header.pixelOffset, rows);
        }
        return picture;
    }
    return DecodeRows(StoredRows(source, header, lead, leadSize), header);
}

} // namespace bmp
