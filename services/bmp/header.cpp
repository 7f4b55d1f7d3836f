// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "header.h"

#include <algorithm>
#include <string>

#include "bytes.h"

namespace bmp {

namespace {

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

// A palette index that the palette does not reach is drawn black.
constexpr std::uint32_t kMissingColour = kOpaque;

bool IsOs2Version2(std::size_t headerSize)
{
    return headerSize >= kOs2ShortestHeader && headerSize <= kOs2LongestHeader && headerSize != kInfoHeader
        && headerSize != kRgbMasksHeader && headerSize != kAlphaMaskHeader;
}

std::string CompressionCode(Compression compression)
{
    return std::to_string(static_cast<std::uint32_t>(compression));
}

void CheckCombination(const Header& header)
{
    const unsigned bits = header.bitCount;
    const auto unsupported = [&] {
        Refuse("unsupported compression (" + CompressionCode(header.compression) + ") for " + std::to_string(bits)
               + " bits per pixel");
    };
    switch (header.compression) {
    case Compression::Rgb:
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32
            && bits != 64)
            Refuse("unsupported bit count (" + std::to_string(bits) + ")");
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
        Refuse("unsupported compression (OS/2 Huffman)");
    default:
        Refuse("unsupported compression (" + CompressionCode(header.compression) + ")");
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

// How many bytes of pixel data to read. Uncompressed rows must all be
// there, but the last row's padding may be missing; compressed and
// embedded data runs to the end of the file, or to what the picture can
// need, whichever comes first.
std::uint64_t PixelBytes(const Header& header, std::uint32_t imageSize, std::uint64_t fileSize)
{
    const std::uint64_t there = fileSize - header.pixelOffset;
    if (header.embedded()) {
        const std::uint64_t declared = imageSize != 0 ? imageSize : there;
        return std::min({there, declared, Area(header) * kMaxStreamBytesPerPixel + kMaxStreamMetadataBytes});
    }
    if (header.runLength()) {
        constexpr std::uint64_t kCommandBytes = 2; // an end of line, an end of bitmap
        const std::uint64_t mostNeeded = Area(header) * kMaxRunLengthBytesPerPixel
            + kCommandBytes * static_cast<std::uint64_t>(header.height) + kCommandBytes;
        return std::min(there, mostNeeded);
    }
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(header.width) * header.bitCount + 7) / 8;
    const std::uint64_t needed = Stride(header) * static_cast<std::uint64_t>(header.height - 1) + lastRowBytes;
    if (needed > there)
        Refuse("file is truncated");
    return needed;
}

} // namespace

std::size_t Stride(const Header& header)
{
    return static_cast<std::size_t>((header.width * header.bitCount + 31) / 32 * 4);
}

void CheckSize(std::int64_t width, std::int64_t height, unsigned bytesPerPixel)
{
    if (width > kMaxSidePixels || height > kMaxSidePixels
        || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * bytesPerPixel > kMaxPictureBytes)
        Refuse("picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

Header ReadHeader(const std::uint8_t* leadBytes, std::size_t leadSize, std::uint64_t fileSize)
{
    const Bytes lead(leadBytes, leadSize);
    if (fileSize == 0)
        Refuse("file is empty");
    if (!lead.has(0, kFileHeaderSize + 4) || lead.at(0)[0] != 'B' || lead.at(0)[1] != 'M')
        Refuse("not a BMP file");

    Header header;
    header.pixelOffset = lead.u32(10);
    const std::size_t size = lead.u32(kFileHeaderSize);
    if (size != kCoreHeader && !(size >= kOs2ShortestHeader && size <= kOs2LongestHeader) && size != kV4Header
        && size != kV5Header)
        Refuse("unsupported header size (" + std::to_string(size) + " bytes)");
    if (!lead.has(kFileHeaderSize, size))
        Refuse("file is truncated");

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
        Refuse("unsupported plane count (" + std::to_string(planes) + ")");
    if (header.height < 0) {
        header.topDown = true;
        header.height = -header.height;
    }
    if (header.width <= 0)
        Refuse("bad width (" + std::to_string(header.width) + ")");
    if (header.height == 0)
        Refuse("bad height (0)");

    std::size_t paletteOffset = kFileHeaderSize + size;
    if (header.compression == Compression::Bitfields || header.compression == Compression::AlphaBitfields) {
        std::size_t maskOffset = info + kInfoHeader;
        std::size_t maskCount = 0;
        if (size < kRgbMasksHeader) {
            // The masks follow a shorter header.
            maskOffset = paletteOffset;
            maskCount = header.compression == Compression::AlphaBitfields ? 4 : 3;
            if (!lead.has(maskOffset, 4 * maskCount))
                Refuse("file is truncated");
            paletteOffset += 4 * maskCount;
        } else {
            // A longer header holds as many masks as fit in it, up to four;
            // the fourth is alpha, used with either compression.
            maskCount = std::min<std::size_t>(4, (size - kInfoHeader) / 4);
        }
        for (std::size_t i = 0; i < maskCount; ++i)
            header.masks[i] = lead.u32(maskOffset + 4 * i);
    }

    CheckCombination(header);
    CheckSize(header.width, header.height);
    if (header.pixelOffset > fileSize)
        Refuse("pixel data starts past the end of the file");
    if (header.indexed()) {
        ReadPalette(lead, paletteOffset, paletteEntrySize, coloursUsed, header);
        if (header.paletteEntries == 0)
            Refuse("palette is missing");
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
    return header;
}

} // namespace bmp
