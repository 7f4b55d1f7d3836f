// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "run_length.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "byte_order.h"
#include "pixel_rows.h"
#include "vector.h"
#include "vector_stores.h"

namespace bmp {

namespace {

// The pixels run-length data skips, by their place in the data's order:
// stored row times width plus column. Every command moves forward, so
// each skip is one span past all before it.
class SkippedPixels {
public:
    explicit SkippedPixels(std::uint64_t area)
        : m_area(area)
    {
    }

    bool any() const { return !m_bits.empty(); }

    void add(std::uint64_t from, std::uint64_t to)
    {
        to = std::min(to, m_area);
        if (from >= to)
            return;
        if (m_bits.empty())
            m_bits.resize((m_area + kWordBits - 1) / kWordBits);
        for (std::uint64_t i = from; i < to;) {
            if (i % kWordBits == 0 && to - i >= kWordBits) {
                m_bits[i / kWordBits] = ~std::uint64_t(0);
                i += kWordBits;
            } else {
                m_bits[i / kWordBits] |= std::uint64_t(1) << (i % kWordBits);
                ++i;
            }
        }
    }

    bool contains(std::uint64_t place) const
    {
        return !m_bits.empty() && (m_bits[place / kWordBits] >> (place % kWordBits) & 1);
    }

    // Calls f(from, to) for each span of skipped places, in order.
    template <typename F>
    void forEachSpan(F f) const
    {
        std::uint64_t place = 0;
        while (place < m_area) {
            while (place < m_area && !contains(place))
                place = m_bits[place / kWordBits] == 0 ? (place / kWordBits + 1) * kWordBits : place + 1;
            const std::uint64_t from = place;
            while (place < m_area && contains(place))
                place = m_bits[place / kWordBits] == ~std::uint64_t(0) ? (place / kWordBits + 1) * kWordBits
                                                                       : place + 1;
            if (from < std::min(place, m_area))
                f(from, std::min(place, m_area));
        }
    }

private:
    static constexpr std::uint64_t kWordBits = 64;
    std::uint64_t m_area;
    std::vector<std::uint64_t> m_bits;
};

// Run-length data in BI_RLE8, BI_RLE4 or OS/2 RLE24 form, in one pass, as
// palette indices (Pixel = std::uint8_t) or as colours (std::uint32_t).
// Runs past the right edge are clipped; pixels the data never reaches
// are left as they are and recorded as skipped, for the caller to fill.
struct RunLengthResult {
    explicit RunLengthResult(std::uint64_t area)
        : skipped(area)
    {
    }
    SkippedPixels skipped;
    std::array<bool, 256> indexUsed{};
};

// A mebibyte of indices, twice a core's second-level cache on today's
// processors: a picture that large is out of cache by the next frame.
constexpr std::uint64_t kLeastStreamedPixels = std::uint64_t(1) << 20;

// A dithered picture's RLE8 data is mostly runs and literals of a few
// pixels. While each command is such a short one, wholly inside the row
// and the data, a loop that knows no other kind takes them: each is one
// 16-byte store. A run's next command is then two bytes on whatever its
// pixels were, which the processor can start on before the run is done.
// Any other command is left to the caller.
void TakeShortCommands(const std::uint8_t* data, std::size_t end, std::size_t& pos, std::uint8_t* out,
                       std::int64_t& x, std::int64_t width)
{
    constexpr unsigned kFirstLiteral = 3; // 0 to 2 end a line or the bitmap, or move
    while (pos + 2 + kBlockBytes <= end && x + kBlockBytes <= width) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        if (count != 0) {
            if (count > kBlockBytes)
                return;
            FillShort(out + x, static_cast<std::uint8_t>(value));
            x += count;
            pos += 2;
        } else {
            if (value < kFirstLiteral || value > kBlockBytes)
                return;
            std::memcpy(out + x, data + pos + 2, kBlockBytes);
            x += value;
            pos += 2 + value + (value & 1); // a literal is padded to 16 bits
        }
    }
}

// The form is a template argument, so that each gets a loop of its own
// with no test of it on every command. Which palette indices the data
// uses is worth its cost only where some pixels are skipped, so it is
// recorded where kMarkUsed asks, in a second pass.
template <Compression kForm, typename Pixel, bool kMarkUsed = false>
RunLengthResult DecodeRunLength(const std::uint8_t* data, std::size_t end, const Header& header, QImage& image)
{
    const std::int64_t width = header.width;
    RunLengthResult result(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(header.height));
    std::size_t pos = 0;
    std::int64_t x = 0;
    std::int64_t row = 0;
    // A large picture's palette indices are gathered a row at a time where
    // the cache keeps them, then streamed into the picture past the cache:
    // its rows, long out of cache by the next frame, would otherwise be
    // read from memory before each is written. A small picture stays in
    // cache from one frame to the next, and is written in place.
    const bool rowAtATime = sizeof(Pixel) == 1 && !kMarkUsed && Area(header) >= kLeastStreamedPixels;
    std::vector<Pixel> rowBuffer(rowAtATime ? static_cast<std::size_t>(width) : 0);
    const auto rowOut = [&](std::int64_t atRow) {
        return rowAtATime ? rowBuffer.data() : Row<Pixel>(image, header, atRow);
    };
    const auto flush = [&] {
        if (rowAtATime)
            StreamRow(Row<std::uint8_t>(image, header, row), reinterpret_cast<const std::uint8_t*>(rowBuffer.data()),
                      static_cast<std::size_t>(width));
    };
    Pixel* out = rowOut(0);
    bool lastWasShort = false;

    const auto place = [&](std::int64_t atRow, std::int64_t atX) {
        return static_cast<std::uint64_t>(atRow) * static_cast<std::uint64_t>(width)
            + static_cast<std::uint64_t>(std::min(atX, width));
    };
    // Palette indices, of RLE8 and RLE4 only: OS/2 RLE24 gives colours.
    const auto colour = [&](unsigned index) -> Pixel {
        if constexpr (kMarkUsed)
            result.indexUsed[index] = true;
        return static_cast<Pixel>(index);
    };
    const auto put = [&](Pixel value) {
        if (x < width)
            out[x] = value;
        ++x;
    };
    const auto run = [&](unsigned count, Pixel value) {
        if (sizeof(Pixel) == 1 && count <= kBlockBytes && x + kBlockBytes <= width) {
            FillShort(reinterpret_cast<std::uint8_t*>(out + x), static_cast<std::uint8_t>(value));
        } else if (x < width) {
            FillRun(out + x, std::min<std::int64_t>(count, width - x), value);
        }
        x += count;
    };
    const auto moveTo = [&](std::int64_t newRow, std::int64_t newX) {
        result.skipped.add(place(row, x), place(std::min(newRow, header.height), newX));
        if (newRow != row)
            flush();
        row = newRow;
        x = newX;
        if (row < header.height)
            out = rowOut(row);
    };

    while (pos + 2 <= end && row < header.height) {
        if constexpr (kForm == Compression::Rle8 && !kMarkUsed) {
            // Only after a short command, so that data of long runs pays nothing.
            if (lastWasShort) {
                TakeShortCommands(data, end, pos, out, x, width);
                if (pos + 2 > end)
                    break;
            }
        }
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        lastWasShort = (count != 0 ? count : value) <= kBlockBytes;
        pos += 2;
        if (count > 0) {
            if constexpr (kForm == Compression::Os2Rle24) {
                // The run's colour is three bytes, blue first: one read, two more.
                if (pos + 2 > end)
                    break;
                const std::uint32_t bgr = kOpaque | std::uint32_t(data[pos + 1]) << 16
                    | std::uint32_t(data[pos]) << 8 | value;
                pos += 2;
                run(count, static_cast<Pixel>(bgr));
            } else if (kForm == Compression::Rle8 || value >> 4 == (value & 0x0f)) {
                run(count, colour(kForm == Compression::Rle8 ? value : value & 0x0f));
            } else {
                for (unsigned i = 0; i < count && x < width; ++i)
                    put(colour(i % 2 == 0 ? value >> 4 : value & 0x0f));
            }
            continue;
        }
        if (value == 0) { // end of line
            moveTo(row + 1, 0);
            continue;
        }
        if (value == 1) // end of bitmap
            break;
        if (value == 2) { // delta
            if (pos + 2 > end)
                break;
            moveTo(row + data[pos + 1], x + data[pos]);
            pos += 2;
            continue;
        }
        // A literal run of `value` pixels, padded to 16 bits.
        const std::size_t bytes = kForm == Compression::Rle8 ? value
            : kForm == Compression::Rle4                    ? (value + 1) / 2
                                                                         : 3 * std::size_t(value);
        const std::size_t there = std::min(bytes, end - pos);
        if (kForm == Compression::Rle8 && !kMarkUsed && x + value <= width && there == bytes) {
            CopyShort(reinterpret_cast<std::uint8_t*>(out + x), data + pos, value,
                      x + kBlockBytes <= width && pos + kBlockBytes <= end);
            x += value;
            pos += std::min(bytes + (bytes & 1), end - pos);
            continue;
        }
        for (unsigned i = 0; i < value; ++i) {
            if (kForm == Compression::Rle8) {
                if (i >= there)
                    break;
                put(colour(data[pos + i]));
            } else if (kForm == Compression::Rle4) {
                if (i / 2 >= there)
                    break;
                const std::uint8_t pair = data[pos + i / 2];
                put(colour(i % 2 == 0 ? pair >> 4 : pair & 0x0f));
            } else {
                if (3 * i + 3 > there)
                    break;
                put(static_cast<Pixel>(FromBgr(data + pos + 3 * i)));
            }
        }
        pos += std::min(bytes + (bytes & 1), end - pos);
    }
    // Whatever the data did not reach, to the picture's end.
    if (row < header.height) {
        flush();
        result.skipped.add(place(row, x), place(header.height, 0));
    }
#ifdef TIVRANE_SSE2
    if (rowAtATime)
        _mm_sfence(); // the streamed rows are seen before the picture is
#endif
    return result;
}

// Skipped pixels as a picture's own: see-through, as `value` shows.
template <typename Pixel>
void FillSkippedPixels(const SkippedPixels& skipped, const Header& header, QImage& image, Pixel value)
{
    const auto width = static_cast<std::uint64_t>(header.width);
    skipped.forEachSpan([&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t place = from; place < to;) {
            const std::uint64_t row = place / width;
            const std::uint64_t end = std::min(to, (row + 1) * width);
            Pixel* out = Row<Pixel>(image, header, static_cast<std::int64_t>(row));
            std::fill(out + (place - row * width), out + (end - row * width), value);
            place = end;
        }
    });
}

} // namespace

QImage DecodeRunLengthPicture(const std::uint8_t* pixels, std::size_t size, const Header& header)
{
    if (header.layout == PixelLayout::Rle24) {
        QImage image = NewPicture(header, QImage::Format_ARGB32);
        // Skipped pixels are made 0, see-through; opaque pixels are plain
        // RGB32 already.
        const RunLengthResult result =
            DecodeRunLength<Compression::Os2Rle24, std::uint32_t>(pixels, size, header, image);
        if (result.skipped.any())
            FillSkippedPixels<std::uint32_t>(result.skipped, header, image, 0);
        else
            image.reinterpretAsFormat(QImage::Format_RGB32);
        return image;
    }
    QImage image = NewPicture(header, QImage::Format_Indexed8);
    // All 256 entries, so that any index can be the spare one.
    QList<QRgb> colours = ColourTable(header, 8);
    const bool rle8 = header.layout == PixelLayout::Rle8;
    RunLengthResult result = rle8 ? DecodeRunLength<Compression::Rle8, std::uint8_t>(pixels, size, header, image)
                                  : DecodeRunLength<Compression::Rle4, std::uint8_t>(pixels, size, header, image);
    if (result.skipped.any()) {
        result = rle8 ? DecodeRunLength<Compression::Rle8, std::uint8_t, true>(pixels, size, header, image)
                      : DecodeRunLength<Compression::Rle4, std::uint8_t, true>(pixels, size, header, image);
        // Skipped pixels take an index the data never uses, made
        // see-through; with all 256 in use, they need 32-bit pixels.
        const auto spare = std::find(result.indexUsed.begin(), result.indexUsed.end(), false);
        if (spare == result.indexUsed.end()) {
            // Skipped indices are given a value first, so that none is
            // read before it is set.
            FillSkippedPixels<std::uint8_t>(result.skipped, header, image, 0);
            QImage argb = NewPicture(header, QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                const std::uint8_t* indices = image.constScanLine(y);
                auto* out = reinterpret_cast<std::uint32_t*>(argb.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    out[x] = header.palette[indices[x]];
            }
            FillSkippedPixels<std::uint32_t>(result.skipped, header, argb, 0);
            return argb;
        }
        const auto index = static_cast<std::uint8_t>(spare - result.indexUsed.begin());
        FillSkippedPixels<std::uint8_t>(result.skipped, header, image, index);
        colours[index] = qRgba(0, 0, 0, 0);
    }
    image.setColorTable(colours);
    return image;
}

} // namespace bmp
