// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "run_length.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "picture_memory.h"
#include "pixel_rows.h"
#include "vector_stores.h"

namespace bmp {

namespace {

constexpr unsigned kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;

// Bytes of a literal of `count` pixels, before its padding to 16 bits.
template <PixelLayout kForm>
std::size_t LiteralBytes(unsigned count)
{
    return kForm == PixelLayout::Rle8 ? count : kForm == PixelLayout::Rle4 ? (count + 1) / 2 : 3 * std::size_t(count);
}

// Pixels of such a literal whose bytes are there, where the data ends
// within it.
template <PixelLayout kForm>
std::int64_t LiteralPixels(unsigned count, std::size_t there)
{
    const std::size_t pixels = kForm == PixelLayout::Rle8 ? there : kForm == PixelLayout::Rle4 ? 2 * there : there / 3;
    return static_cast<std::int64_t>(std::min<std::size_t>(count, pixels));
}

struct Walked {
    std::vector<RowStart> rows;
    bool skipped = false;
    std::array<bool, 256> indexUsed{};
};

// The data walked whole, every command as the decode takes it, no pixel
// written: where each row starts and whether any pixel is skipped. Which
// palette indices the data uses is worth its cost only where some pixels
// are skipped, so it is recorded where kMarkUsed asks, in a second walk.
template <PixelLayout kForm, bool kMarkUsed = false>
Walked Walk(const std::uint8_t* data, std::size_t end, const Header& header)
{
    const std::int64_t width = header.width, height = header.height;
    Walked walked;
    if constexpr (!kMarkUsed)
        walked.rows.resize(static_cast<std::size_t>(height));
    // A pixel's place in the data's order: stored row times width plus column.
    const auto place = [&](std::int64_t row, std::int64_t x) {
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(width)
            + static_cast<std::uint64_t>(std::min(x, width));
    };
    const std::uint64_t area = Area(header);
    const auto mark = [&](unsigned index) {
        if constexpr (kMarkUsed)
            walked.indexUsed[index] = true;
    };
    std::size_t pos = 0;
    std::int64_t x = 0;
    std::int64_t row = 0;
    if (!kMarkUsed && height > 0)
        walked.rows[0] = {0, 0};
    const auto moveTo = [&](std::int64_t newRow, std::int64_t newX) {
        if (place(row, x) < std::min(place(std::min(newRow, height), newX), area))
            walked.skipped = true;
        if (!kMarkUsed && newRow != row && newRow < height)
            walked.rows[static_cast<std::size_t>(newRow)] = {static_cast<std::uint32_t>(pos),
                                                             static_cast<std::int32_t>(std::min(newX, width))};
        row = newRow;
        x = newX;
    };
    while (pos + 2 <= end && row < height) {
        if constexpr (kForm != PixelLayout::Rle24 && !kMarkUsed) {
            // Runs and whole literals, as most commands are, only move on.
            constexpr unsigned kFirstLiteral = 3;
            for (;;) {
                const unsigned count = data[pos];
                const unsigned value = data[pos + 1];
                const std::size_t bytes = LiteralBytes<kForm>(value);
                if (count == 0 && (value < kFirstLiteral || pos + 2 + bytes > end))
                    break;
                x += count != 0 ? count : value;
                pos += count != 0 ? 2 : std::min(2 + bytes + (bytes & 1), end - pos);
                if (pos + 2 > end)
                    break;
            }
            if (pos + 2 > end)
                break;
        }
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            if constexpr (kForm == PixelLayout::Rle24) {
                if (pos + 2 > end)
                    break;
                pos += 2;
            } else if (kForm == PixelLayout::Rle8 || value >> 4 == (value & 0x0f)) {
                mark(kForm == PixelLayout::Rle8 ? value : value & 0x0f);
            } else {
                // Two colours in turn: only those of pixels inside the row count.
                const std::int64_t inside = x < width ? std::min<std::int64_t>(count, width - x) : 0;
                if (inside >= 1)
                    mark(value >> 4);
                if (inside >= 2)
                    mark(value & 0x0f);
            }
            x += count;
            continue;
        }
        if (value == kEndOfLine) {
            moveTo(row + 1, 0);
            continue;
        }
        if (value == kEndOfBitmap)
            break;
        if (value == kDelta) {
            if (pos + 2 > end)
                break;
            const unsigned right = data[pos], up = data[pos + 1];
            pos += 2;
            moveTo(row + up, x + right);
            continue;
        }
        const std::size_t bytes = LiteralBytes<kForm>(value);
        const std::size_t there = std::min(bytes, end - pos);
        const std::int64_t pixels = LiteralPixels<kForm>(value, there);
        if constexpr (kMarkUsed && kForm == PixelLayout::Rle8)
            for (std::int64_t i = 0; i < pixels; ++i)
                mark(data[pos + static_cast<std::size_t>(i)]);
        if constexpr (kMarkUsed && kForm == PixelLayout::Rle4)
            for (std::int64_t i = 0; i < pixels; ++i) {
                const std::uint8_t pair = data[pos + static_cast<std::size_t>(i / 2)];
                mark(i % 2 == 0 ? pair >> 4 : pair & 0x0f);
            }
        x += pixels;
        pos += std::min(bytes + (bytes & 1), end - pos);
    }
    // Whatever the data did not reach, to the picture's end.
    if (row < height && place(row, x) < area)
        walked.skipped = true;
    return walked;
}

// A dithered picture's RLE8 data is mostly runs and literals of a few
// pixels. While each command is such a short one, wholly inside the part
// and the data, a loop that knows no other kind takes them: each is one
// 16-byte store. A run's next command is then two bytes on whatever its
// pixels were, which the processor can start on before the run is done.
// Any other command is left to the caller. `out` is column x's pixel.
void TakeShortCommands(const std::uint8_t* data, std::size_t end, std::size_t& pos, std::uint8_t* out,
                       std::int64_t& x, std::int64_t right)
{
    constexpr unsigned kFirstLiteral = 3; // 0 to 2 end a line or the bitmap, or move
    while (pos + 2 + kBlockBytes <= end && x + kBlockBytes <= right) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        if (count != 0) {
            if (count > kBlockBytes)
                return;
            FillShort(out, static_cast<std::uint8_t>(value));
            x += count;
            out += count;
            pos += 2;
        } else {
            if (value < kFirstLiteral || value > kBlockBytes)
                return;
            std::memcpy(out, data + pos + 2, kBlockBytes);
            x += value;
            out += value;
            pos += 2 + value + (value & 1); // a literal is padded to 16 bits
        }
    }
}

// One stored row's columns [left, right) from its commands, into `out`
// (column left's pixel): every column written once, the commands' in the
// order they come, the rest with `skipped`. A block store may write past
// a short command, always to a column that a later command or the skipped
// fill writes again. The form is a template argument, so that each gets a
// loop of its own with no test of it on every command.
template <PixelLayout kForm, typename Pixel>
void DrawRow(const RunLengthData& runs, const RowStart& start, std::int64_t left, std::int64_t right, Pixel* out,
             Pixel skipped)
{
    const auto at = [&](std::int64_t x) { return out + (x - left); };
    const auto fill = [&](std::int64_t from, std::int64_t to) {
        from = std::max(from, left);
        to = std::min(to, right);
        if (from < to)
            std::fill(at(from), at(to), skipped);
    };
    if (start.at == RowStart::kNone) {
        fill(left, right);
        return;
    }
    const std::uint8_t* data = runs.bytes.get();
    const std::size_t end = runs.size;
    std::size_t pos = start.at;
    std::int64_t x = start.x;
    fill(left, x);
    // RLE8 and RLE4 give palette indices, kept as such or made colours.
    const auto colour = [&](unsigned index) -> Pixel {
        if constexpr (sizeof(Pixel) == 4)
            return runs.palette[index];
        else
            return static_cast<Pixel>(index);
    };
    const auto run = [&](unsigned count, Pixel value) {
        if (sizeof(Pixel) == 1 && count <= kBlockBytes && x >= left && x + kBlockBytes <= right) {
            FillShort(reinterpret_cast<std::uint8_t*>(at(x)), static_cast<std::uint8_t>(value));
        } else {
            const std::int64_t from = std::max(x, left), to = std::min(x + count, right);
            if (from < to)
                FillRun(at(from), to - from, value);
        }
        x += count;
    };
    bool lastWasShort = false;
    while (x < right && pos + 2 <= end) {
        if constexpr (kForm == PixelLayout::Rle8 && sizeof(Pixel) == 1) {
            // Only after a short command, so that data of long runs pays nothing.
            if (lastWasShort && x >= left) {
                TakeShortCommands(data, end, pos, reinterpret_cast<std::uint8_t*>(at(x)), x, right);
                if (x >= right || pos + 2 > end)
                    break;
            }
        }
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        lastWasShort = (count != 0 ? count : value) <= kBlockBytes;
        pos += 2;
        if (count > 0) {
            if constexpr (kForm == PixelLayout::Rle24) {
                // The run's colour is three bytes, blue first: one read, two more.
                if (pos + 2 > end)
                    break;
                const std::uint32_t bgr = kOpaque | std::uint32_t(data[pos + 1]) << 16
                    | std::uint32_t(data[pos]) << 8 | value;
                pos += 2;
                run(count, static_cast<Pixel>(bgr));
            } else if (kForm == PixelLayout::Rle8 || value >> 4 == (value & 0x0f)) {
                run(count, colour(kForm == PixelLayout::Rle8 ? value : value & 0x0f));
            } else {
                const Pixel pair[2] = {colour(value >> 4), colour(value & 0x0f)};
                for (std::int64_t c = std::max(x, left); c < std::min(x + count, right); ++c)
                    *at(c) = pair[(c - x) & 1];
                x += count;
            }
            continue;
        }
        if (value == kEndOfLine || value == kEndOfBitmap)
            break;
        if (value == kDelta) {
            if (pos + 2 > end || data[pos + 1] != 0) // a move up leaves the row
                break;
            fill(x, x + data[pos]);
            x += data[pos];
            pos += 2;
            continue;
        }
        // A literal run of `value` pixels, padded to 16 bits.
        const std::size_t bytes = LiteralBytes<kForm>(value);
        const std::size_t there = std::min(bytes, end - pos);
        if constexpr (kForm == PixelLayout::Rle8 && sizeof(Pixel) == 1) {
            if (x >= left && x + value <= right && there == bytes) {
                CopyShort(reinterpret_cast<std::uint8_t*>(at(x)), data + pos, value,
                          x + kBlockBytes <= right && pos + kBlockBytes <= end);
                x += value;
                pos += std::min(bytes + (bytes & 1), end - pos);
                continue;
            }
        }
        const std::int64_t pixels = LiteralPixels<kForm>(value, there);
        for (std::int64_t c = std::max(x, left); c < std::min(x + pixels, right); ++c) {
            const auto i = static_cast<std::size_t>(c - x);
            if constexpr (kForm == PixelLayout::Rle8) {
                *at(c) = colour(data[pos + i]);
            } else if constexpr (kForm == PixelLayout::Rle4) {
                const std::uint8_t pair = data[pos + i / 2];
                *at(c) = colour(i % 2 == 0 ? pair >> 4 : pair & 0x0f);
            } else {
                *at(c) = static_cast<Pixel>(FromBgr(data + pos + 3 * i));
            }
        }
        x += pixels;
        pos += std::min(bytes + (bytes & 1), end - pos);
    }
    fill(x, right);
}

template <PixelLayout kForm, typename Pixel>
void DrawRows(const RunLengthData& runs, const QRect& part, QImage& image)
{
    const Pixel skipped = sizeof(Pixel) == 1 ? static_cast<Pixel>(runs.spare) : Pixel(0);
    const std::int64_t left = part.left(), right = std::int64_t(part.left()) + part.width();
    for (int y = 0; y < part.height(); ++y) {
        const int row = part.top() + y;
        const int stored = runs.topDown ? row : runs.height - 1 - row;
        DrawRow<kForm, Pixel>(runs, runs.rows[static_cast<std::size_t>(stored)], left, right,
                              reinterpret_cast<Pixel*>(image.scanLine(y)), skipped);
    }
}

// Into the image as its format asks: palette indices, or colours.
template <PixelLayout kForm>
void DrawRowsOf(const RunLengthData& runs, const QRect& part, QImage& image)
{
    if (image.format() == QImage::Format_Indexed8)
        DrawRows<kForm, std::uint8_t>(runs, part, image);
    else
        DrawRows<kForm, std::uint32_t>(runs, part, image);
}

template <PixelLayout kForm>
Walked WalkOf(const std::uint8_t* data, std::size_t size, const Header& header, bool markUsed)
{
    return markUsed ? Walk<kForm, true>(data, size, header) : Walk<kForm>(data, size, header);
}

} // namespace

std::shared_ptr<const RunLengthData> ReadRunLength(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size,
                                                   const Header& header)
{
    auto runs = std::make_shared<RunLengthData>();
    runs->form = header.layout;
    runs->width = static_cast<int>(header.width);
    runs->height = static_cast<int>(header.height);
    runs->topDown = header.topDown;
    const auto walk = [&](bool markUsed) {
        switch (header.layout) {
        case PixelLayout::Rle8:
            return WalkOf<PixelLayout::Rle8>(bytes.get(), size, header, markUsed);
        case PixelLayout::Rle4:
            return WalkOf<PixelLayout::Rle4>(bytes.get(), size, header, markUsed);
        default:
            return WalkOf<PixelLayout::Rle24>(bytes.get(), size, header, false);
        }
    };
    Walked walked = walk(false);
    if (header.layout == PixelLayout::Rle24) {
        // Skipped pixels are made 0, see-through; opaque pixels are plain
        // RGB32 already.
        runs->format = walked.skipped ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    } else {
        // All 256 entries, so that any index can be the spare one.
        runs->colourTable = ColourTable(header, 8);
        if (walked.skipped) {
            // Skipped pixels take an index the data never uses, made
            // see-through; with all 256 in use, they need 32-bit pixels.
            const std::array<bool, 256> used = walk(true).indexUsed;
            const auto spare = std::find(used.begin(), used.end(), false);
            if (spare == used.end()) {
                runs->format = QImage::Format_ARGB32;
                runs->palette = header.palette;
            } else {
                runs->spare = static_cast<std::uint8_t>(spare - used.begin());
                runs->colourTable[runs->spare] = qRgba(0, 0, 0, 0);
            }
        }
    }
    runs->rows = std::move(walked.rows);
    runs->bytes = std::move(bytes);
    runs->size = size;
    return runs;
}

QImage RunLengthPart(const RunLengthData& runs, const QRect& part)
{
    QImage image = NewPictureMemory(part.width(), part.height(), runs.format);
    if (image.isNull())
        throw std::bad_alloc();
    if (runs.format == QImage::Format_Indexed8)
        image.setColorTable(runs.colourTable);
    switch (runs.form) {
    case PixelLayout::Rle8:
        DrawRowsOf<PixelLayout::Rle8>(runs, part, image);
        break;
    case PixelLayout::Rle4:
        DrawRowsOf<PixelLayout::Rle4>(runs, part, image);
        break;
    default:
        DrawRows<PixelLayout::Rle24, std::uint32_t>(runs, part, image);
        break;
    }
    return image;
}

} // namespace bmp
