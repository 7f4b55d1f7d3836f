#include "decoder.h"

#include <QByteArray>
#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace bmp {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr int kMaxSidePixels = 32768;
constexpr std::uint64_t kMaxDecodedBytes = 256ull << 20;
constexpr std::uint32_t kOpaque = 0xff000000u;
// Where run-length data leaves a pixel out, the window's background shows.
constexpr std::uint32_t kBackground = 0xffffffffu;
// A palette index the palette does not reach.
constexpr std::uint32_t kMissingColour = kOpaque;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
    // OS/2 2.x reuses codes 3 and 4; mapped here to values of our own.
    kOs2Huffman = 1003,
    kOs2Rle24 = 1004,
};

[[noreturn]] void Refuse(const std::string& reason)
{
    throw Error(reason);
}

// Blue, green, red bytes, as palettes and 24- and 32-bit pixels store them.
std::uint32_t FromBgr(const std::uint8_t* bytes)
{
    return kOpaque | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
}

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    std::size_t size() const { return m_size; }
    const std::uint8_t* at(std::size_t offset) const { return m_data + offset; }
    bool has(std::size_t offset, std::size_t count) const
    {
        return offset <= m_size && count <= m_size - offset;
    }
    std::uint16_t u16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(m_data[offset] | m_data[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(m_data[offset]) | static_cast<std::uint32_t>(m_data[offset + 1]) << 8
            | static_cast<std::uint32_t>(m_data[offset + 2]) << 16
            | static_cast<std::uint32_t>(m_data[offset + 3]) << 24;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

struct Header {
    std::size_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t pixelOffset = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
};

bool IsOs2Version2(std::size_t headerSize)
{
    return headerSize >= 16 && headerSize <= 64 && headerSize != 40 && headerSize != 52
        && headerSize != 56;
}

Header ReadHeader(const Bytes& file)
{
    if (!file.has(0, kFileHeaderSize + 4) || file.at(0)[0] != 'B' || file.at(0)[1] != 'M')
        Refuse("not a BMP file");

    Header header;
    header.pixelOffset = file.u32(10);
    header.headerSize = file.u32(kFileHeaderSize);
    const std::size_t size = header.headerSize;
    if (size != 12 && !(size >= 16 && size <= 64) && size != 108 && size != 124)
        Refuse("unsupported header size (" + std::to_string(size) + " bytes)");
    if (!file.has(kFileHeaderSize, size))
        Refuse("file is truncated");

    constexpr std::size_t info = kFileHeaderSize;
    unsigned planes = 0;
    if (size == 12) {
        header.width = file.u16(info + 4);
        header.height = file.u16(info + 6);
        planes = file.u16(info + 8);
        header.bitCount = file.u16(info + 10);
        header.paletteEntrySize = 3;
    } else {
        header.width = static_cast<std::int32_t>(file.u32(info + 4));
        header.height = static_cast<std::int32_t>(file.u32(info + 8));
        planes = file.u16(info + 12);
        header.bitCount = file.u16(info + 14);
        if (size >= 20)
            header.compression = file.u32(info + 16);
        if (size >= 24)
            header.imageSize = file.u32(info + 20);
        if (size >= 36)
            header.coloursUsed = file.u32(info + 32);
    }
    if (IsOs2Version2(size) && (header.compression == 3 || header.compression == 4))
        header.compression = header.compression == 3 ? kOs2Huffman : kOs2Rle24;

    if (planes != 1)
        Refuse("unsupported plane count (" + std::to_string(planes) + ")");
    if (header.height < 0) {
        header.topDown = true;
        header.height = -header.height;
    }
    if (header.width <= 0)
        Refuse("bad width (" + std::to_string(header.width) + ")");
    if (header.height == 0)
        Refuse("bad height (0)");

    header.paletteOffset = kFileHeaderSize + size;
    if (header.compression == kBitfields || header.compression == kAlphaBitfields) {
        std::size_t maskOffset = info + 40;
        std::size_t maskCount = 0;
        if (size < 52) {
            // The masks follow a shorter header.
            maskOffset = header.paletteOffset;
            maskCount = header.compression == kAlphaBitfields ? 4 : 3;
            if (!file.has(maskOffset, 4 * maskCount))
                Refuse("file is truncated");
            header.paletteOffset += 4 * maskCount;
        } else {
            // A longer header holds as many masks as fit in it, up to four;
            // the fourth is alpha, used with either compression.
            maskCount = std::min<std::size_t>(4, (size - 40) / 4);
        }
        for (std::size_t i = 0; i < maskCount; ++i)
            header.masks[i] = file.u32(maskOffset + 4 * i);
    }
    return header;
}

void CheckCombination(const Header& header)
{
    const unsigned bits = header.bitCount;
    const auto unsupported = [&] {
        Refuse("unsupported compression (" + std::to_string(header.compression) + ") for "
               + std::to_string(bits) + " bits per pixel");
    };
    switch (header.compression) {
    case kRgb:
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32
            && bits != 64)
            Refuse("unsupported bit count (" + std::to_string(bits) + ")");
        break;
    case kRle8:
        if (bits != 8)
            unsupported();
        break;
    case kRle4:
        if (bits != 4)
            unsupported();
        break;
    case kOs2Rle24:
        if (bits != 24)
            unsupported();
        break;
    case kBitfields:
    case kAlphaBitfields:
        if (bits != 16 && bits != 32)
            unsupported();
        break;
    case kJpeg:
    case kPng:
        break;
    case kOs2Huffman:
        Refuse("unsupported compression (OS/2 Huffman)");
    default:
        Refuse("unsupported compression (" + std::to_string(header.compression) + ")");
    }
}

void CheckSize(std::int64_t width, std::int64_t height)
{
    if (width > kMaxSidePixels || height > kMaxSidePixels
        || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > kMaxDecodedBytes)
        Refuse("picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

using Palette = std::array<std::uint32_t, 256>;

Palette ReadPalette(const Bytes& file, const Header& header)
{
    Palette palette;
    palette.fill(kMissingColour);
    if (header.paletteOffset >= file.size())
        return palette;
    const std::uint64_t declared = header.coloursUsed != 0 ? header.coloursUsed : 1u << header.bitCount;
    // The palette ends where the pixels begin, or at the end of the file.
    const std::size_t end = header.pixelOffset >= header.paletteOffset
        ? std::min(header.pixelOffset, file.size())
        : file.size();
    const std::size_t available = (end - header.paletteOffset) / header.paletteEntrySize;
    const std::size_t count = std::min<std::uint64_t>({declared, available, palette.size()});
    for (std::size_t i = 0; i < count; ++i)
        palette[i] = FromBgr(file.at(header.paletteOffset + i * header.paletteEntrySize));
    return palette;
}

std::uint32_t* Row(QImage& image, const Header& header, std::int64_t storedRow)
{
    const std::int64_t y = header.topDown ? storedRow : header.height - 1 - storedRow;
    return reinterpret_cast<std::uint32_t*>(image.scanLine(static_cast<int>(y)));
}

std::uint8_t Blend(std::uint32_t colour, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// An alpha pixel composited over the white background.
std::uint32_t OverWhite(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    return kOpaque | std::uint32_t(Blend(red, alpha)) << 16 | std::uint32_t(Blend(green, alpha)) << 8
        | Blend(blue, alpha);
}

// One colour channel of a masked pixel, scaled to 8 bits: v * 255 / max,
// rounded.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : m_mask(mask)
        , m_shift(mask == 0 ? 0 : std::countr_zero(mask))
        , m_max(mask >> m_shift)
    {
        if (m_max != 0 && m_max <= kTableLimit) {
            m_table.resize(m_max + 1);
            for (std::uint32_t v = 0; v <= m_max; ++v)
                m_table[v] = scale(v);
        }
    }

    bool present() const { return m_mask != 0; }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? scale(v) : m_table[v];
    }

private:
    static constexpr std::uint32_t kTableLimit = 0xffff;

    std::uint8_t scale(std::uint32_t v) const
    {
        if (m_max == 0)
            return 0;
        return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + m_max / 2) / m_max);
    }

    std::uint32_t m_mask;
    int m_shift;
    std::uint32_t m_max;
    std::vector<std::uint8_t> m_table;
};

std::size_t Stride(const Header& header)
{
    return static_cast<std::size_t>((header.width * header.bitCount + 31) / 32 * 4);
}

// Uncompressed rows must all be there, but the last row's padding may be
// missing.
void CheckUncompressedLength(const Bytes& file, const Header& header)
{
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(header.width) * header.bitCount + 7) / 8;
    const std::uint64_t needed = Stride(header) * static_cast<std::uint64_t>(header.height - 1) + lastRowBytes;
    if (!file.has(header.pixelOffset, needed))
        Refuse("file is truncated");
}

void DecodeIndexed(const Bytes& file, const Header& header, const Palette& palette, QImage& image)
{
    const std::size_t stride = Stride(header);
    const unsigned bits = header.bitCount;
    const unsigned mask = (1u << bits) - 1;
    const int width = static_cast<int>(header.width);
    for (std::int64_t row = 0; row < header.height; ++row) {
        const std::uint8_t* source = file.at(header.pixelOffset + row * stride);
        std::uint32_t* out = Row(image, header, row);
        if (bits == 8) {
            for (int x = 0; x < width; ++x)
                out[x] = palette[source[x]];
            continue;
        }
        const unsigned perByte = 8 / bits;
        for (int x = 0; x < width; ++x) {
            const unsigned shift = 8 - bits * (x % perByte + 1);
            out[x] = palette[(source[x / perByte] >> shift) & mask];
        }
    }
}

void Decode24(const Bytes& file, const Header& header, QImage& image)
{
    const std::size_t stride = Stride(header);
    const int width = static_cast<int>(header.width);
    for (std::int64_t row = 0; row < header.height; ++row) {
        const std::uint8_t* source = file.at(header.pixelOffset + row * stride);
        std::uint32_t* out = Row(image, header, row);
        // Four bytes at a time, the fourth the next pixel's, except at the
        // row's end, which may be the file's end.
        int x = 0;
        for (; x + 1 < width; ++x, source += 3) {
            std::uint32_t pixel;
            std::memcpy(&pixel, source, sizeof pixel);
            out[x] = kOpaque | (pixel & 0x00ffffffu);
        }
        out[x] = FromBgr(source);
    }
}

std::array<std::uint32_t, 4> DefaultMasks(unsigned bitCount)
{
    if (bitCount == 16)
        return {0x7c00, 0x03e0, 0x001f, 0};
    return {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
}

void DecodeMasked(const Bytes& file, const Header& header, QImage& image)
{
    const bool fromHeader = header.compression == kBitfields || header.compression == kAlphaBitfields;
    const auto masks = fromHeader ? header.masks : DefaultMasks(header.bitCount);
    const std::size_t stride = Stride(header);
    const int width = static_cast<int>(header.width);

    if (header.bitCount == 32 && masks[0] == 0x00ff0000 && masks[1] == 0x0000ff00 && masks[2] == 0xff
        && masks[3] == 0) {
        for (std::int64_t row = 0; row < header.height; ++row) {
            const std::uint8_t* source = file.at(header.pixelOffset + row * stride);
            std::uint32_t* out = Row(image, header, row);
            for (int x = 0; x < width; ++x, source += 4)
                out[x] = FromBgr(source);
        }
        return;
    }

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const std::size_t bytesPerPixel = header.bitCount / 8;
    for (std::int64_t row = 0; row < header.height; ++row) {
        const std::uint8_t* source = file.at(header.pixelOffset + row * stride);
        std::uint32_t* out = Row(image, header, row);
        for (int x = 0; x < width; ++x, source += bytesPerPixel) {
            const std::uint32_t pixel = bytesPerPixel == 2
                ? std::uint32_t(source[0] | source[1] << 8)
                : std::uint32_t(source[0]) | std::uint32_t(source[1]) << 8 | std::uint32_t(source[2]) << 16
                    | std::uint32_t(source[3]) << 24;
            out[x] = alpha.present() ? OverWhite(red(pixel), green(pixel), blue(pixel), alpha(pixel))
                                     : kOpaque | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
        }
    }
}

// 64-bit pixels hold linear light in s2.13 fixed point, where kOne is 1.0;
// the screen wants sRGB.
constexpr int kOne = 1 << 13;

std::vector<std::uint8_t> SrgbTable()
{
    std::vector<std::uint8_t> table(kOne + 1);
    for (int v = 0; v <= kOne; ++v) {
        const double linear = double(v) / kOne;
        const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        table[v] = static_cast<std::uint8_t>(std::lround(encoded * 255));
    }
    return table;
}

void Decode64(const Bytes& file, const Header& header, QImage& image)
{
    static const std::vector<std::uint8_t> toSrgb = SrgbTable();
    const auto clamp = [](const std::uint8_t* p) {
        return std::clamp<int>(static_cast<std::int16_t>(p[0] | p[1] << 8), 0, kOne);
    };
    const std::size_t stride = Stride(header);
    const int width = static_cast<int>(header.width);
    for (std::int64_t row = 0; row < header.height; ++row) {
        const std::uint8_t* source = file.at(header.pixelOffset + row * stride);
        std::uint32_t* out = Row(image, header, row);
        for (int x = 0; x < width; ++x, source += 8) {
            const auto alpha = static_cast<std::uint32_t>((clamp(source + 6) * 255 + kOne / 2) / kOne);
            out[x] = OverWhite(toSrgb[clamp(source + 4)], toSrgb[clamp(source + 2)], toSrgb[clamp(source)], alpha);
        }
    }
}

// Run-length data in BI_RLE8, BI_RLE4 or OS/2 RLE24 form. Runs past the
// right edge are clipped; data that ends early leaves the background.
void DecodeRunLength(const Bytes& file, const Header& header, const Palette& palette, QImage& image)
{
    image.fill(kBackground);
    const std::uint8_t* data = file.at(header.pixelOffset);
    const std::size_t end = file.size() - header.pixelOffset;
    const std::int64_t width = header.width;
    std::size_t pos = 0;
    std::int64_t x = 0;
    std::int64_t row = 0;
    std::uint32_t* out = Row(image, header, 0);

    const auto put = [&](std::uint32_t colour) {
        if (x < width)
            out[x] = colour;
        ++x;
    };
    const auto run = [&](unsigned count, std::uint32_t colour) {
        if (x < width)
            std::fill_n(out + x, std::min<std::int64_t>(count, width - x), colour);
        x += count;
    };
    const auto moveTo = [&](std::int64_t newRow) {
        row = newRow;
        if (row < header.height)
            out = Row(image, header, row);
    };

    while (pos + 2 <= end && row < header.height) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            if (header.compression == kOs2Rle24) {
                // The run's colour is three bytes, blue first: one read, two more.
                if (pos + 2 > end)
                    break;
                const std::uint32_t colour = kOpaque | std::uint32_t(data[pos + 1]) << 16
                    | std::uint32_t(data[pos]) << 8 | value;
                pos += 2;
                run(count, colour);
            } else if (header.compression == kRle8 || value >> 4 == (value & 0x0f)) {
                run(count, palette[header.compression == kRle8 ? value : value & 0x0f]);
            } else {
                for (unsigned i = 0; i < count && x < width; ++i)
                    put(palette[i % 2 == 0 ? value >> 4 : value & 0x0f]);
            }
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            moveTo(row + 1);
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            if (pos + 2 > end)
                return;
            x += data[pos];
            moveTo(row + data[pos + 1]);
            pos += 2;
            break;
        default: { // a literal run of `value` pixels, padded to 16 bits
            const std::size_t bytes = header.compression == kRle8 ? value
                : header.compression == kRle4                    ? (value + 1) / 2
                                                                 : 3 * std::size_t(value);
            const std::size_t there = std::min(bytes, end - pos);
            for (unsigned i = 0; i < value; ++i) {
                if (header.compression == kRle8) {
                    if (i >= there)
                        break;
                    put(palette[data[pos + i]]);
                } else if (header.compression == kRle4) {
                    if (i / 2 >= there)
                        break;
                    const std::uint8_t pair = data[pos + i / 2];
                    put(palette[i % 2 == 0 ? pair >> 4 : pair & 0x0f]);
                } else {
                    if (3 * i + 3 > there)
                        break;
                    put(FromBgr(data + pos + 3 * i));
                }
            }
            pos += std::min(bytes + (bytes & 1), end - pos);
            break;
        }
        }
    }
}

// BI_JPEG and BI_PNG wrap a whole JPEG or PNG stream, which Qt's own
// readers decode.
QImage DecodeEmbedded(const Bytes& file, const Header& header)
{
    const char* format = header.compression == kJpeg ? "JPEG" : "PNG";
    std::size_t length = file.size() - header.pixelOffset;
    if (header.imageSize != 0)
        length = std::min<std::size_t>(length, header.imageSize);
    const QImage decoded = QImage::fromData(file.at(header.pixelOffset), static_cast<int>(length), format);
    if (decoded.isNull())
        Refuse(std::string("cannot decode the embedded ") + format + " stream");
    CheckSize(decoded.width(), decoded.height());
    QImage opaque(decoded.size(), QImage::Format_RGB32);
    opaque.fill(kBackground);
    QPainter(&opaque).drawImage(0, 0, decoded);
    return opaque;
}

} // namespace

QImage Decode(const std::uint8_t* data, std::size_t size)
{
    const Bytes file(data, size);
    const Header header = ReadHeader(file);
    CheckCombination(header);
    CheckSize(header.width, header.height);
    if (header.pixelOffset > file.size())
        Refuse("pixel data starts past the end of the file");
    if (header.compression == kJpeg || header.compression == kPng)
        return DecodeEmbedded(file, header);

    const bool indexed = header.bitCount <= 8;
    const Palette palette = indexed ? ReadPalette(file, header) : Palette{};
    const bool runLength =
        header.compression == kRle8 || header.compression == kRle4 || header.compression == kOs2Rle24;
    if (!runLength)
        CheckUncompressedLength(file, header);

    QImage image(static_cast<int>(header.width), static_cast<int>(header.height), QImage::Format_RGB32);
    if (image.isNull())
        Refuse("out of memory");
    if (runLength)
        DecodeRunLength(file, header, palette, image);
    else if (indexed)
        DecodeIndexed(file, header, palette, image);
    else if (header.bitCount == 24)
        Decode24(file, header, image);
    else if (header.bitCount == 64)
        Decode64(file, header, image);
    else
        DecodeMasked(file, header, image);
    return image;
}

} // namespace bmp
