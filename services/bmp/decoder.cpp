// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "decoder.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "byte_order.h"
#include "channel.h"
#include "colour.h"
#include "embedded.h"
#include "huffman.h"
#include "picture_memory.h"
#include "refuse.h"
#include "shown_part.h"
#include "stream_bytes.h"
#include "vector.h"
#include "words16.h"

namespace bmp {

namespace {

constexpr std::uint32_t kOpaque = 0xff000000u;

// Little-endian fields of a byte range, read where has() allows.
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

// Blue, green, red bytes, as palettes and 24- and 32-bit pixels store them,
// as an opaque 0xffRRGGBB.
std::uint32_t FromBgr(const std::uint8_t* bytes)
{
    return kOpaque | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
}

// The header phase.

// Bytes in one stored row, padded to four.
std::size_t Stride(const Header& header)
{
    return static_cast<std::size_t>((header.width * header.bitCount + 31) / 32 * 4);
}

// What a file that is no BMP file is, where its first bytes say: a
// picture saved under a .bmp name in another format is a common mistake.
QString NotBmp(const Bytes& lead)
{
    const struct {
        const char* format;
        std::span<const std::uint8_t> signature;
    } kOthers[] = {
        {"PNG", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("\x89PNG\r\n\x1a\n"), 8)},
        {"JPEG", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("\xff\xd8\xff"), 3)},
        {"GIF", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("GIF8"), 4)},
    };
    for (const auto& other : kOthers)
        if (lead.has(0, other.signature.size())
            && std::equal(other.signature.begin(), other.signature.end(), lead.at(0)))
            return QCoreApplication::translate("bmp", "a %1 file, not a BMP file").arg(other.format);
    return QCoreApplication::translate("bmp", "not a BMP file");
}

// The info header's size tells its kind:
//   12         OS/2 1.x: 16-bit sizes, three-byte palette entries
//   16 .. 64   OS/2 2.x, cut short anywhere after its first 16 bytes
//   40         Windows 3.x, the common one
//   52, 56     Windows with the colour masks inside (RGB, then alpha)
//   108, 124   Windows 4 and 5: colour space and profile after the masks
constexpr std::size_t kCoreHeader = 12;
constexpr std::size_t kOs2ShortestHeader = 16;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kRgbMasksHeader = 52;
constexpr std::size_t kAlphaMaskHeader = 56;
constexpr std::size_t kOs2LongestHeader = 64;
constexpr std::size_t kV4Header = 108;
constexpr std::size_t kV5Header = kLargestInfoHeader;

// The OS/2 2.x meanings of compression codes 3 and 4.
constexpr std::uint32_t kOs2HuffmanCode = 3;
constexpr std::uint32_t kOs2Rle24Code = 4;

// A Windows 5 header's colour space type that says an ICC profile is in
// the file ("MBED"); a linked one ("LINK") names a file, never followed.
constexpr std::uint32_t kEmbeddedProfile = 0x4d424544;

// The byte of a 32-bit BI_RGB pixel that its colours leave unused.
constexpr std::uint32_t kFourthByte = 0xff000000u;

// A palette index that the palette does not reach is drawn black.
constexpr std::uint32_t kMissingColour = kOpaque;

// A Windows 5 header's intent (LCS_GM_*); perceptual, the images' one,
// where it names none or one we do not know.
Intent IntentOf(std::uint32_t code)
{
    switch (code) {
    case 1: // business
        return Intent::Saturation;
    case 2: // graphics
        return Intent::RelativeColorimetric;
    case 8: // absolute colorimetric
        return Intent::AbsoluteColorimetric;
    default:
        return Intent::Perceptual;
    }
}

bool IsOs2Version2(std::size_t headerSize)
{
    return headerSize >= kOs2ShortestHeader && headerSize <= kOs2LongestHeader && headerSize != kInfoHeader
        && headerSize != kRgbMasksHeader && headerSize != kAlphaMaskHeader;
}

// As the file gives it: OS/2's own kinds keep theirs in the low bits.
std::uint32_t CompressionCode(Compression compression)
{
    return static_cast<std::uint32_t>(compression) & 0xffff;
}

void CheckCombination(const Header& header)
{
    const unsigned bits = header.bitCount;
    const auto unsupported = [&] {
        Refuse(QCoreApplication::translate("bmp", "unsupported compression (%1) for %2 bits per pixel")
                   .arg(CompressionCode(header.compression))
                   .arg(bits));
    };
    switch (header.compression) {
    case Compression::Rgb:
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32
            && bits != 64)
            Refuse(QCoreApplication::translate("bmp", "unsupported bit count (%1)").arg(bits));
        break;
    case Compression::Rle8:
        if (bits != 8)
            unsupported();
        break;
    case Compression::Rle4:
        if (bits != 4)
            unsupported();
        break;
    case Compression::Os2Rle24:
        if (bits != 24)
            unsupported();
        break;
    case Compression::Bitfields:
    case Compression::AlphaBitfields:
        if (bits != 16 && bits != 32)
            unsupported();
        break;
    case Compression::Jpeg:
    case Compression::Png:
        break;
    case Compression::Os2Huffman:
        if (bits != 1)
            unsupported();
        break;
    default:
        Refuse(QCoreApplication::translate("bmp", "unsupported compression (%1)")
                   .arg(CompressionCode(header.compression)));
    }
}

// Palette entries are blue, green, red and, but for the oldest header, a
// byte that is not used.
void ReadPalette(const Bytes& lead, std::size_t paletteOffset, std::size_t entrySize, std::uint32_t coloursUsed,
                 Header& header)
{
    header.palette.fill(kMissingColour);
    if (paletteOffset >= lead.size())
        return;
    const std::uint64_t declared = coloursUsed != 0 ? coloursUsed : 1u << header.bitCount;
    // The palette ends where the pixels begin, or at the end of the file.
    const std::size_t end = header.pixelOffset >= paletteOffset
        ? static_cast<std::size_t>(std::min<std::uint64_t>(header.pixelOffset, lead.size()))
        : lead.size();
    const std::size_t available = (end - paletteOffset) / entrySize;
    header.paletteEntries = std::min<std::uint64_t>({declared, available, header.palette.size()});
    for (std::size_t i = 0; i < header.paletteEntries; ++i)
        header.palette[i] = FromBgr(lead.at(paletteOffset + i * entrySize));
}

std::uint64_t Area(const Header& header)
{
    return static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
}

// The most Modified Huffman data the picture can need.
std::uint64_t MostHuffmanBytes(const Header& header)
{
    return Area(header) * kMaxHuffmanBytesPerPixel + kMaxHuffmanBytesPerRow * static_cast<std::uint64_t>(header.height);
}

// How many bytes of pixel data to read. Uncompressed rows must all be
// there, but the last row's padding may be missing; compressed and
// embedded data runs to the end of the file, or to what the picture can
// need (the header's size for an embedded stream), whichever comes first.
std::uint64_t PixelBytes(const Header& header, std::uint32_t imageSize, std::uint64_t fileSize)
{
    const std::uint64_t there = fileSize - header.pixelOffset;
    if (header.embedded()) // read only as far as the stream's own structure runs
        return imageSize != 0 ? std::min<std::uint64_t>(there, imageSize) : there;
    if (header.runLength()) {
        constexpr std::uint64_t kCommandBytes = 2; // an end of line, an end of bitmap
        const std::uint64_t mostNeeded = Area(header) * kMaxRunLengthBytesPerPixel
            + kCommandBytes * static_cast<std::uint64_t>(header.height) + kCommandBytes;
        return std::min(there, mostNeeded);
    }
    if (header.huffman())
        return std::min(there, MostHuffmanBytes(header));
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(header.width) * header.bitCount + 7) / 8;
    const std::uint64_t needed = Stride(header) * static_cast<std::uint64_t>(header.height - 1) + lastRowBytes;
    if (needed > there)
        RefuseTruncated();
    return needed;
}

// Qt draws 24-bit pixels through a slower path than 32-bit ones, on every
// paint. For a small picture, all of which a paint may show, converting it
// once is cheaper, and the memory it saves is small; a large one keeps
// the file's 3 bytes a pixel.
constexpr std::int64_t kLargestRgb32From24Bit = 256 * 256;

bool DrawnFasterAsRgb32(const Header& header)
{
    return header.width * header.height <= kLargestRgb32From24Bit;
}

// Uncompressed 1-, 8- and 16-bit pixels, large 24-bit ones and 32-bit ones
// in Qt's own order are the picture's own rows byte for byte, read
// straight into it (32-bit ones without alpha then made opaque in place).
// 32-bit pixels stored as Qt holds them, blue first, but for the fourth
// byte: unused (XRGB, made opaque) or straight alpha (ARGB).
enum class Own32 { No, Xrgb, Argb };

Own32 Own32Layout(const Header& header)
{
    if (header.bitCount != 32)
        return Own32::No;
    if (header.compression == Compression::Rgb)
        return header.masks[3] == 0 ? Own32::Xrgb : header.masks[3] == kFourthByte ? Own32::Argb : Own32::No;
    const bool ownColours = header.masks[0] == 0x00ff0000 && header.masks[1] == 0x0000ff00 && header.masks[2] == 0x000000ff;
    if (!header.masked() || !ownColours)
        return Own32::No;
    return header.masks[3] == 0 ? Own32::Xrgb : header.masks[3] == kFourthByte ? Own32::Argb : Own32::No;
}

// 16-bit pixels are held as the file's words, and made 32-bit ones only
// where they are shown.
bool Holds16BitWords(const Header& header)
{
    return header.bitCount == 16 && (header.compression == Compression::Rgb || header.masked());
}

bool RowsReadStraight(const Header& header)
{
    const bool asStored = header.compression == Compression::Rgb
        && (header.bitCount == 1 || header.bitCount == 8 || (header.bitCount == 24 && !DrawnFasterAsRgb32(header)));
    return asStored || Holds16BitWords(header) || Own32Layout(header) != Own32::No;
}

// Bytes in one row of a picture of `bits` a pixel, as QImage pads it.
std::uint64_t PictureRowBytes(const Header& header, unsigned bits)
{
    return (static_cast<std::uint64_t>(header.width) * bits + 31) / 32 * 4;
}

// Refuses a picture that, held with what its decode needs beside it,
// would not fit our budget, and says whether it does not fit held twice
// (the one on show and the next), as an embedded stream's must. Held: the
// picture in the format the pixel phase makes. Beside it: the pixel data
// read where it is not read straight into the picture; for run-length
// data the record of skipped pixels and a row of indices, and for RLE8
// the 8-bit picture made again at 32 bits where every index is used and
// some pixels skipped. An embedded stream's picture is counted at 32 bits
// here, and again once its own header says what Qt will make of it.
bool HeldAlone(const Header& header, std::uint64_t fileSize)
{
    const auto area = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const auto height = static_cast<std::uint64_t>(header.height);
    const std::uint64_t stored = Stride(header) * height;
    unsigned heldBits = 32;
    std::uint64_t work = 0;
    if (header.runLength()) {
        const std::uint64_t there = fileSize > header.pixelOffset ? fileSize - header.pixelOffset : 0;
        work = std::min(there, area * kMaxRunLengthBytesPerPixel + 2 * height + 2) + area / 8
            + PictureRowBytes(header, 8);
        if (header.compression == Compression::Rle4)
            heldBits = 8;
        if (header.compression == Compression::Rle8)
            work += PictureRowBytes(header, 8) * height;
    } else if (header.huffman()) {
        heldBits = 1;
        work = std::min(fileSize > header.pixelOffset ? fileSize - header.pixelOffset : 0, MostHuffmanBytes(header));
    } else if (!header.embedded()) {
        const bool readStraight = RowsReadStraight(header);
        if (header.bitCount == 1)
            heldBits = 1;
        else if (header.indexed())
            heldBits = 8;
        else if (Holds16BitWords(header))
            heldBits = 16;
        else if (header.bitCount == 24 && readStraight)
            heldBits = 24;
        work = readStraight ? 0 : stored;
    }
    const auto tooLarge = [&] { RefuseTooLarge(header.width, header.height); };
    if (header.width > kMaxSidePixels || header.height > kMaxSidePixels
        || (header.huffman() && area > kMaxHuffmanPixels))
        tooLarge();
    const std::uint64_t held = PictureRowBytes(header, heldBits) * height;
    const bool alone = 2 * held + work > kMemoryBudget;
    if (held + work > kMemoryBudget || (alone && header.embedded()))
        tooLarge();
    return alone;
}

// Reads and checks the headers. leadBytes holds the file's first
// min(fileSize, kLeadBytes) bytes.
Header ReadHeader(const std::uint8_t* leadBytes, std::size_t leadSize, std::uint64_t fileSize)
{
    const Bytes lead(leadBytes, leadSize);
    if (fileSize == 0)
        Refuse(QCoreApplication::translate("bmp", "file is empty"));
    if (!lead.has(0, kFileHeaderSize + 4) || lead.at(0)[0] != 'B' || lead.at(0)[1] != 'M')
        Refuse(NotBmp(lead));

    Header header;
    header.pixelOffset = lead.u32(10);
    const std::size_t size = lead.u32(kFileHeaderSize);
    if (size != kCoreHeader && !(size >= kOs2ShortestHeader && size <= kOs2LongestHeader) && size != kV4Header
        && size != kV5Header)
        Refuse(QCoreApplication::translate("bmp", "unsupported header size (%1 bytes)").arg(size));
    if (!lead.has(kFileHeaderSize, size))
        RefuseTruncated();

    constexpr std::size_t info = kFileHeaderSize;
    unsigned planes = 0;
    std::uint32_t code = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::size_t paletteEntrySize = 4;
    if (size == kCoreHeader) {
        header.width = lead.u16(info + 4);
        header.height = lead.u16(info + 6);
        planes = lead.u16(info + 8);
        header.bitCount = lead.u16(info + 10);
        paletteEntrySize = 3;
    } else {
        header.width = static_cast<std::int32_t>(lead.u32(info + 4));
        header.height = static_cast<std::int32_t>(lead.u32(info + 8));
        planes = lead.u16(info + 12);
        header.bitCount = lead.u16(info + 14);
        // Fields past the 16 bytes every header has are there only if the
        // header is long enough to hold them.
        if (size >= 20)
            code = lead.u32(info + 16);
        if (size >= 24)
            imageSize = lead.u32(info + 20);
        if (size >= 36)
            coloursUsed = lead.u32(info + 32);
    }
    header.compression = static_cast<Compression>(code);
    if (IsOs2Version2(size) && code == kOs2HuffmanCode)
        header.compression = Compression::Os2Huffman;
    if (IsOs2Version2(size) && code == kOs2Rle24Code)
        header.compression = Compression::Os2Rle24;

    if (planes != 1)
        Refuse(QCoreApplication::translate("bmp", "unsupported plane count (%1)").arg(planes));
    if (header.height < 0) {
        header.topDown = true;
        header.height = -header.height;
    }
    if (header.width <= 0)
        Refuse(QCoreApplication::translate("bmp", "bad width (%1)").arg(header.width));
    if (header.height == 0)
        Refuse(QCoreApplication::translate("bmp", "bad height (0)"));

    std::size_t paletteOffset = kFileHeaderSize + size;
    if (header.masked()) {
        std::size_t maskOffset = info + kInfoHeader;
        std::size_t maskCount = 0;
        if (size < kRgbMasksHeader) {
            // The masks follow a shorter header.
            maskOffset = paletteOffset;
            maskCount = header.compression == Compression::AlphaBitfields ? 4 : 3;
            if (!lead.has(maskOffset, 4 * maskCount))
                RefuseTruncated();
            paletteOffset += 4 * maskCount;
        } else {
            // A longer header holds as many masks as fit in it, up to four;
            // the fourth is alpha, used with either compression.
            maskCount = std::min<std::size_t>(4, (size - kInfoHeader) / 4);
        }
        for (std::size_t i = 0; i < maskCount; ++i)
            header.masks[i] = lead.u32(maskOffset + 4 * i);
    } else if (header.compression == Compression::Rgb && header.bitCount == 32 && size >= kV4Header) {
        // BI_RGB fixes its colours' bytes, whatever masks the header holds,
        // but a Windows 4 or 5 header's alpha mask may name bits of the
        // fourth byte, which are then alpha. A mask that reaches into the
        // colour bytes names no alpha. A shorter header has no alpha there.
        const std::uint32_t alpha = lead.u32(info + kInfoHeader + 12);
        if (alpha != 0 && (alpha & ~kFourthByte) == 0)
            header.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, alpha};
    }

    CheckCombination(header);
    header.heldAlone = HeldAlone(header, fileSize);
    if (header.pixelOffset > fileSize)
        Refuse(QCoreApplication::translate("bmp", "pixel data starts past the end of the file"));
    if (header.indexed()) {
        ReadPalette(lead, paletteOffset, paletteEntrySize, coloursUsed, header);
        if (header.paletteEntries == 0)
            Refuse(QCoreApplication::translate("bmp", "palette is missing"));
    }
    header.pixelBytes = PixelBytes(header, imageSize, fileSize);
    // The profile's place counts from the info header. One that is too
    // large or does not lie in the file is left out; the pixels stand.
    if (size == kV5Header && lead.u32(info + 56) == kEmbeddedProfile) {
        const std::uint64_t offset = info + std::uint64_t(lead.u32(info + 112));
        const std::uint64_t bytes = lead.u32(info + 116);
        if (bytes > 0 && bytes <= kMaxProfileBytes && offset <= fileSize && bytes <= fileSize - offset) {
            header.profileOffset = offset;
            header.profileBytes = bytes;
        }
    }
    if (size == kV5Header)
        header.intent = IntentOf(lead.u32(info + 108));
    return header;
}

// The pixel phase.

QImage NewPicture(std::int64_t width, std::int64_t height, QImage::Format format)
{
    QImage image = NewPictureMemory(static_cast<int>(width), static_cast<int>(height), format);
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

// The palette as a picture's colour table: entries for every index the
// pixels can hold, black past the file's own.
QList<QRgb> ColourTable(const Header& header, unsigned bits)
{
    return QList<QRgb>(header.palette.begin(), header.palette.begin() + (1 << bits));
}

// Stored row r is picture row PictureRow(header, r).
int PictureRow(const Header& header, std::int64_t storedRow)
{
    return static_cast<int>(header.topDown ? storedRow : header.height - 1 - storedRow);
}

template <typename Pixel = std::uint32_t>
Pixel* Row(QImage& image, const Header& header, std::int64_t storedRow)
{
    return reinterpret_cast<Pixel*>(image.scanLine(PictureRow(header, storedRow)));
}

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

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const auto colour = [&](std::uint32_t pixel) {
        return (alpha.present() ? alpha(pixel) << 24 : kOpaque) | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
    };
    // 32-bit pixels with masks of their own: those in Qt's own order were
    // read straight into the picture.
    rows.forEach([&](const std::uint8_t* source, std::int64_t row) {
        std::uint32_t* out = Row(image, header, row);
        for (int x = 0; x < width; ++x, source += 4)
            out[x] = colour(LittleU32(source));
    });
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

// Each 16-bit channel value, as the file stores it, to its 8-bit colour
// (sRGB-encoded) or alpha: clamping and encoding folded into a table, so
// that a pixel is four lookups and a few shifts.
struct Deep {
    std::vector<std::uint8_t> colour, alpha;
};

Deep DeepTables()
{
    const std::vector<std::uint8_t> toSrgb = SrgbTable();
    Deep tables{std::vector<std::uint8_t>(1 << 16), std::vector<std::uint8_t>(1 << 16)};
    for (std::uint32_t stored = 0; stored < (1u << 16); ++stored) {
        const int value = std::clamp<int>(static_cast<std::int16_t>(stored), 0, kOne);
        tables.colour[stored] = toSrgb[static_cast<std::size_t>(value)];
        tables.alpha[stored] = static_cast<std::uint8_t>((value * 255 + kOne / 2) / kOne);
    }
    return tables;
}

void Decode64(const StoredRows& rows, const Header& header, QImage& image)
{
    static const Deep deep = DeepTables();
    const std::uint8_t* const colour = deep.colour.data();
    const std::uint8_t* const alpha = deep.alpha.data();
    const int width = static_cast<int>(header.width);
    rows.forEach([&](const std::uint8_t* source, std::int64_t row) {
        std::uint32_t* out = Row(image, header, row);
        for (int x = 0; x < width; ++x, source += 8) {
            // Blue, green, red and alpha, from the low bits up.
            const std::uint64_t stored = LittleU64(source);
            out[x] = std::uint32_t(alpha[stored >> 48]) << 24 | std::uint32_t(colour[stored >> 32 & 0xffff]) << 16
                | std::uint32_t(colour[stored >> 16 & 0xffff]) << 8 | colour[stored & 0xffff];
        }
    });
}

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

// A run of count pixels of one value, at most 255 and most often a few:
// sixteen bytes of the value's pattern at a time where the processor has
// SSE2, else eight, then what is left. A string instruction or a call to
// memset, as the compiler makes of a fill of unknown length, costs more
// than such a run.
template <typename Pixel>
void FillRun(Pixel* out, std::int64_t count, Pixel value)
{
#ifdef TIVRANE_SSE2
    constexpr std::int64_t kPerBlock = 16 / sizeof(Pixel);
    const __m128i block = sizeof(Pixel) == 1 ? _mm_set1_epi8(static_cast<char>(value))
                                             : _mm_set1_epi32(static_cast<int>(value));
    for (; count >= kPerBlock; count -= kPerBlock, out += kPerBlock)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
#endif
    constexpr std::int64_t kPerWord = 8 / sizeof(Pixel);
    const std::uint64_t pattern = sizeof(Pixel) == 1 ? 0x0101010101010101ull * value
                                                     : (std::uint64_t(value) << 32 | value);
    for (; count >= kPerWord; count -= kPerWord, out += kPerWord)
        std::memcpy(out, &pattern, sizeof pattern);
    for (; count > 0; --count)
        *out++ = value;
}

// Sixteen bytes at once, where at least that many are there to read and
// room to write: a short run or literal is one store, and the bytes past
// it are the next command's to write, or skipped ones, filled afterwards.
constexpr std::int64_t kBlockBytes = 16;

void FillShort(std::uint8_t* out, std::uint8_t value)
{
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::memcpy(out, &pattern, sizeof pattern);
    std::memcpy(out + sizeof pattern, &pattern, sizeof pattern);
}

void CopyShort(std::uint8_t* out, const std::uint8_t* in, std::size_t count, bool roomForABlock)
{
    if (roomForABlock && count <= kBlockBytes)
        std::memcpy(out, in, kBlockBytes);
    else // a call: the compiler makes a string instruction of a memcpy of unknown length, slow to start
        std::memmove(out, in, count);
}

// A mebibyte of indices, twice a core's second-level cache on today's
// processors: a picture that large is out of cache by the next frame.
constexpr std::uint64_t kLeastStreamedPixels = std::uint64_t(1) << 20;

// A row into the picture with stores that bypass the cache, where the
// processor has them: whole 16-byte blocks, aligned, the ends as they come.
void StreamRow(std::uint8_t* out, const std::uint8_t* in, std::size_t count)
{
#ifdef TIVRANE_SSE2
    const std::size_t head =
        std::min(count, (kBlockBytes - reinterpret_cast<std::uintptr_t>(out) % kBlockBytes) % kBlockBytes);
    std::memcpy(out, in, head);
    std::size_t done = head;
    for (; done + kBlockBytes <= count; done += kBlockBytes)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + done),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)));
    std::memcpy(out + done, in + done, count - done);
#else
    std::memcpy(out, in, count);
#endif
}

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

// Masks with an alpha channel, and 64-bit pixels, may leave the picture
// see-through.
bool HasAlpha(const Header& header)
{
    return header.bitCount == 64 || header.masks[3] != 0;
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

// Every pixel is opaque or wholly see-through, which in straight and
// premultiplied form alike is 0.
QImage DecodeRunLengthPicture(const std::uint8_t* pixels, std::size_t size, const Header& header)
{
    if (header.compression == Compression::Os2Rle24) {
        QImage image = NewPicture(header.width, header.height, QImage::Format_ARGB32);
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
    QImage image = NewPicture(header.width, header.height, QImage::Format_Indexed8);
    // All 256 entries, so that any index can be the spare one.
    QList<QRgb> colours = ColourTable(header, 8);
    const bool rle8 = header.compression == Compression::Rle8;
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
            QImage argb = NewPicture(header.width, header.height, QImage::Format_ARGB32);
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

// 32-bit pixels read straight from the file, as little-endian words, made
// native, with `set` bits set in each.
void MakeNativeWords(QImage& picture, std::uint32_t set)
{
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* bytes = picture.scanLine(y);
        for (int x = 0; x < width; ++x, bytes += 4) {
            const std::uint32_t pixel = LittleU32(bytes) | set;
            std::memcpy(bytes, &pixel, sizeof pixel);
        }
    }
}

// The picture that rows read straight into make, in the file's own
// layout.
QImage PictureForStoredRows(const Header& header)
{
    const QImage::Format format = header.bitCount == 32
        ? (Own32Layout(header) == Own32::Argb ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        : header.bitCount == 24 ? QImage::Format_BGR888
        : header.bitCount == 16 ? QImage::Format_RGB16
        : header.bitCount == 8  ? QImage::Format_Indexed8
                                : QImage::Format_Mono;
    QImage image = NewPicture(header.width, header.height, format);
    if (header.indexed())
        image.setColorTable(ColourTable(header, header.bitCount));
    return image;
}

// The pixel phase of uncompressed rows that are decoded, not read
// straight into the picture.
QImage DecodeRows(const StoredRows& rows, const Header& header)
{
    if (header.indexed()) {
        // 2- or 4-bit indices: 1- and 8-bit rows are read straight.
        QImage image = NewPicture(header.width, header.height, QImage::Format_Indexed8);
        image.setColorTable(ColourTable(header, header.bitCount));
        if (header.bitCount == 4)
            UnpackIndices<4>(rows, header, image);
        else
            UnpackIndices<2>(rows, header, image);
        return image;
    }
    QImage image = NewPicture(header.width, header.height, HasAlpha(header) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (header.bitCount == 24)
        Decode24(rows, header, image);
    else if (header.bitCount == 64)
        Decode64(rows, header, image);
    else
        DecodeMasked(rows, header, image);
    return image;
}

class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint64_t size() const override { return m_size; }
    void read(std::uint64_t offset, std::span<iovec> buffers) override
    {
        for (const iovec& buffer : buffers) {
            if (offset > m_size || buffer.iov_len > m_size - offset)
                RefuseTruncated();
            std::memcpy(buffer.iov_base, m_data + offset, buffer.iov_len);
            offset += buffer.iov_len;
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// The file's own profile; empty where it has none.
QByteArray ReadProfile(Source& source, const Header& header)
{
    QByteArray profile(static_cast<qsizetype>(header.profileBytes), '\0');
    ReadBytes(source, header.profileOffset, reinterpret_cast<std::uint8_t*>(profile.data()), profile.size());
    return profile;
}

// The picture of a file that stores its own pixels.
QImage DecodeStored(Source& source, const Header& header, const std::uint8_t* lead, std::size_t leadSize,
                    RowOrder order, Rows& held)
{
    if (RowsReadStraight(header)) {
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
        // An unused fourth byte made opaque; straight alpha stays so, as
        // every other picture's does until it is shown. The file's bytes are
        // Qt's words only on a little-endian machine.
        const Own32 own = Own32Layout(header);
        if (own == Own32::Xrgb || (own == Own32::Argb && !kFileBytesAreNativeWords))
            MakeNativeWords(picture, own == Own32::Xrgb ? kOpaque : 0);
        return picture;
    }
    if (!header.runLength() && !header.huffman())
        return DecodeRows(StoredRows(source, header, lead, leadSize), header);
    // Runs and codes cross rows: the data is decoded whole, from the lead
    // where it is all there, else read, every byte of it read over, so not
    // zeroed first.
    const auto size = static_cast<std::size_t>(header.pixelBytes);
    std::unique_ptr<std::uint8_t[]> read;
    const std::uint8_t* data = nullptr;
    if (header.pixelOffset + header.pixelBytes <= leadSize) {
        data = lead + header.pixelOffset;
    } else {
        read = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        ReadBytes(source, header.pixelOffset, read.get(), size);
        data = read.get();
    }
    if (header.huffman()) {
        QImage picture = PictureForStoredRows(header);
        DecodeModifiedHuffman({data, size}, header.topDown, picture);
        return picture;
    }
    return DecodeRunLengthPicture(data, size, header);
}

} // namespace

Picture DecodePicture(Source& source, const Target& target, RowOrder order, const MakeRoom& makeRoom)
{
    const std::uint64_t fileSize = source.size();
    std::uint8_t lead[kLeadBytes];
    const auto leadSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kLeadBytes));
    ReadBytes(source, 0, lead, leadSize);
    const Header header = ReadHeader(lead, leadSize, fileSize);
    // The file's own profile first; an embedded stream's colour data
    // stands where the file gives none.
    Colours colours{ReadProfile(source, header), header.intent};
    Picture picture;
    if (header.embedded()) {
        const EmbeddedStream stream = ReadEmbeddedStream(source, header);
        if (colours.profile.isEmpty())
            colours.profile = stream.profile;
        CheckStreamWork(stream, header, colours, target);
        // Qt's reader makes the whole picture anyway: converted whole.
        picture.pixels = DecodeEmbeddedStream(stream, header);
        ConvertColours(picture.pixels, colours, target);
        return picture;
    }
    if (header.heldAlone && makeRoom)
        makeRoom();
    // Alpha stays straight, and colours the file's, until the part on show
    // is converted: a frame in sRGB shown in sRGB pays nothing for colours.
    picture.pixels = DecodeStored(source, header, lead, leadSize, order, picture.rows);
    if (Holds16BitWords(header)) {
        picture.storage = Storage::Words16;
        picture.masks = header.masked() ? header.masks : kDefault16BitMasks;
    }
    if (ColoursChange(colours, target))
        picture.colours = PendingColours{std::move(colours), target};
    return picture;
}

Picture DecodePicture(const std::uint8_t* data, std::size_t size, const Target& target, RowOrder order,
                      const MakeRoom& makeRoom)
{
    MemorySource source(data, size);
    return DecodePicture(source, target, order, makeRoom);
}

QImage Decode(Source& source, const Target& target, const MakeRoom& makeRoom)
{
    return Settled(DecodePicture(source, target, RowOrder::TopDown, makeRoom));
}

QImage Decode(const std::uint8_t* data, std::size_t size, const Target& target, const MakeRoom& makeRoom)
{
    MemorySource source(data, size);
    return Decode(source, target, makeRoom);
}

} // namespace bmp
