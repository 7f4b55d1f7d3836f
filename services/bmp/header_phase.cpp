// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "header_phase.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <optional>
#include <span>

#include "pixel_rows.h"
#include "refuse.h"
#include "run_length.h"
#include "words16.h"

namespace bmp {

namespace {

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

// Where the fields lie: the file header's from the file's start, the
// info header's from its own. OS/2 1.x's 12-byte header has 16-bit fields
// of its own; every other has the first five, and each further field
// only where the header is long enough to hold it.
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::size_t kCoreWidthField = 4;
constexpr std::size_t kCoreHeightField = 6;
constexpr std::size_t kCorePlanesField = 8;
constexpr std::size_t kCoreBitCountField = 10;
constexpr std::size_t kWidthField = 4;
constexpr std::size_t kHeightField = 8;
constexpr std::size_t kPlanesField = 12;
constexpr std::size_t kBitCountField = 14;
constexpr std::size_t kCompressionField = 16;
constexpr std::size_t kImageSizeField = 20;
constexpr std::size_t kColoursUsedField = 32;
constexpr std::size_t kMasksField = kInfoHeader; // red, green, blue, alpha
constexpr std::size_t kAlphaMaskField = kMasksField + 12;
constexpr std::size_t kColourSpaceField = 56;
constexpr std::size_t kIntentField = 108;
constexpr std::size_t kProfileOffsetField = 112;
constexpr std::size_t kProfileSizeField = 116;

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

// The most Modified Huffman data the picture can need.
std::uint64_t MostHuffmanBytes(const Header& header)
{
    return Area(header) * kMaxHuffmanBytesPerPixel + kMaxHuffmanBytesPerRow * static_cast<std::uint64_t>(header.height);
}

// The most compressed data the picture can need, of what the file holds
// past the pixel data's start: bytes past it are never read. Run-length
// data runs to an end of bitmap, and may leave it out.
std::uint64_t CompressedBytes(const Header& header, std::uint64_t there)
{
    if (header.layout == PixelLayout::Huffman)
        return std::min(there, MostHuffmanBytes(header));
    constexpr std::uint64_t kCommandBytes = 2; // an end of line, an end of bitmap
    return std::min(there, Area(header) * kMaxRunLengthBytesPerPixel
                               + kCommandBytes * static_cast<std::uint64_t>(header.height) + kCommandBytes);
}

// How many bytes of pixel data to read. Uncompressed rows must all be
// there, but the last row's padding may be missing; compressed and
// embedded data runs to the end of the file, or to what the picture can
// need (the header's size for an embedded stream), whichever comes first.
std::uint64_t PixelBytes(const Header& header, std::uint32_t imageSize, std::uint64_t fileSize)
{
    const std::uint64_t there = fileSize - header.pixelOffset;
    if (header.layout == PixelLayout::Embedded) // read only as far as the stream's own structure runs
        return imageSize != 0 ? std::min<std::uint64_t>(there, imageSize) : there;
    if (CrossesRows(header.layout))
        return CompressedBytes(header, there);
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

// 32-bit pixels stored as Qt holds them, blue first, but for the fourth
// byte: unused (Xrgb32, made opaque) or straight alpha (Argb32); others
// decoded by their masks.
PixelLayout Layout32(const Header& header)
{
    const bool ownColours = header.compression == Compression::Rgb
        || (header.masks[0] == 0x00ff0000 && header.masks[1] == 0x0000ff00 && header.masks[2] == 0x000000ff);
    if (ownColours && header.masks[3] == 0)
        return PixelLayout::Xrgb32;
    if (ownColours && header.masks[3] == kFourthByte)
        return PixelLayout::Argb32;
    return header.masks[3] != 0 ? PixelLayout::MaskedAlpha32 : PixelLayout::Masked32;
}

// Decided once the compression and bit count are known to go together.
PixelLayout LayoutOf(const Header& header)
{
    switch (header.compression) {
    case Compression::Rle8:
        return PixelLayout::Rle8;
    case Compression::Rle4:
        return PixelLayout::Rle4;
    case Compression::Os2Rle24:
        return PixelLayout::Rle24;
    case Compression::Os2Huffman:
        return PixelLayout::Huffman;
    case Compression::Jpeg:
    case Compression::Png:
        return PixelLayout::Embedded;
    default:
        break;
    }
    switch (header.bitCount) {
    case 1:
        return PixelLayout::Mono;
    case 2:
        return PixelLayout::Indices2;
    case 4:
        return PixelLayout::Indices4;
    case 8:
        return PixelLayout::Indices8;
    case 16: // held as the file's words, and made 32-bit ones only where shown
        return PixelLayout::Words16;
    case 24:
        return header.width * header.height <= kLargestRgb32From24Bit ? PixelLayout::Rgb24 : PixelLayout::Bgr24;
    case 32:
        return Layout32(header);
    default:
        return PixelLayout::Deep64;
    }
}

// Bytes in one row of a picture of `bits` a pixel, as QImage pads it.
std::uint64_t PictureRowBytes(const Header& header, unsigned bits)
{
    return (static_cast<std::uint64_t>(header.width) * bits + 31) / 32 * 4;
}

// Refuses a picture that, held with what its decode needs beside it,
// would not fit our budget, and says whether it does not fit held twice
// (the one on show and the next), as an embedded stream's must; a 64-bit
// picture is held alone at any size. Held: the picture as its layout
// keeps it; run-length data as it is stored, with where each row starts.
// Beside it: the pixel data read where it is not read straight into the
// picture; for run-length data the largest part a paint makes of it, the
// whole picture, at 8 bits (32 for RLE8 where every index is used and
// some pixels skipped, and for RLE24). An embedded stream's picture is
// counted at 32 bits here, and again once its own header says what Qt
// will make of it.
bool HeldAlone(const Header& header, std::uint64_t fileSize)
{
    const auto height = static_cast<std::uint64_t>(header.height);
    const std::uint64_t there = fileSize > header.pixelOffset ? fileSize - header.pixelOffset : 0;
    const std::uint64_t decodedRows = Stride(header) * height;
    const std::uint64_t runLengthHeld = CompressedBytes(header, there) + RowIndexBytes(header.height);
    std::optional<std::uint64_t> heldAsStored;
    unsigned heldBits = 32;
    std::uint64_t work = 0;
    switch (header.layout) {
    case PixelLayout::Mono:
        heldBits = 1;
        break;
    case PixelLayout::Indices8:
        heldBits = 8;
        break;
    case PixelLayout::Indices4:
    case PixelLayout::Indices2:
        heldBits = 8;
        work = decodedRows;
        break;
    case PixelLayout::Bgr24:
        heldBits = 24;
        break;
    case PixelLayout::Words16:
        heldBits = 16;
        break;
    case PixelLayout::Xrgb32:
    case PixelLayout::Argb32:
    case PixelLayout::Embedded:
        break;
    case PixelLayout::Deep64:
        heldBits = 64;
        break;
    case PixelLayout::Rgb24:
    case PixelLayout::Masked32:
    case PixelLayout::MaskedAlpha32:
        work = decodedRows;
        break;
    case PixelLayout::Rle8:
    case PixelLayout::Rle24:
        work = PictureRowBytes(header, 32) * height;
        heldAsStored = runLengthHeld;
        break;
    case PixelLayout::Rle4:
        work = PictureRowBytes(header, 8) * height;
        heldAsStored = runLengthHeld;
        break;
    case PixelLayout::Huffman:
        heldBits = 1;
        work = CompressedBytes(header, there);
        break;
    }
    if (header.width > kMaxSidePixels || header.height > kMaxSidePixels
        || (header.layout == PixelLayout::Huffman && Area(header) > kMaxHuffmanPixels))
        RefuseTooLarge(header.width, header.height);
    const std::uint64_t held = heldAsStored.value_or(PictureRowBytes(header, heldBits) * height);
    // A 64-bit picture, held as stored, takes what two shown at 32 bits
    // would: held alone, it costs no more than they did.
    const bool alone = 2 * held + work > kMemoryBudget || header.layout == PixelLayout::Deep64;
    if (held + work > kMemoryBudget || (alone && header.layout == PixelLayout::Embedded))
        RefuseTooLarge(header.width, header.height);
    return alone;
}

} // namespace

Header ReadHeader(const std::uint8_t* leadBytes, std::size_t leadSize, std::uint64_t fileSize)
{
    const Bytes lead(leadBytes, leadSize);
    if (fileSize == 0)
        Refuse(QCoreApplication::translate("bmp", "file is empty"));
    if (!lead.has(0, kFileHeaderSize + 4) || lead.at(0)[0] != 'B' || lead.at(0)[1] != 'M')
        Refuse(NotBmp(lead));

    Header header;
    header.pixelOffset = lead.u32(kPixelOffsetField);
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
        header.width = lead.u16(info + kCoreWidthField);
        header.height = lead.u16(info + kCoreHeightField);
        planes = lead.u16(info + kCorePlanesField);
        header.bitCount = lead.u16(info + kCoreBitCountField);
        paletteEntrySize = 3;
    } else {
        const auto holds = [&](std::size_t field) { return size >= field + 4; };
        header.width = static_cast<std::int32_t>(lead.u32(info + kWidthField));
        header.height = static_cast<std::int32_t>(lead.u32(info + kHeightField));
        planes = lead.u16(info + kPlanesField);
        header.bitCount = lead.u16(info + kBitCountField);
        if (holds(kCompressionField))
            code = lead.u32(info + kCompressionField);
        if (holds(kImageSizeField))
            imageSize = lead.u32(info + kImageSizeField);
        if (holds(kColoursUsedField))
            coloursUsed = lead.u32(info + kColoursUsedField);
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
        std::size_t maskOffset = info + kMasksField;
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
        const std::uint32_t alpha = lead.u32(info + kAlphaMaskField);
        if (alpha != 0 && (alpha & ~kFourthByte) == 0)
            header.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, alpha};
    }

    CheckCombination(header);
    header.layout = LayoutOf(header);
    if (header.layout == PixelLayout::Words16 && !header.masked())
        header.masks = kDefault16BitMasks;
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
    if (size == kV5Header && lead.u32(info + kColourSpaceField) == kEmbeddedProfile) {
        const std::uint64_t offset = info + std::uint64_t(lead.u32(info + kProfileOffsetField));
        const std::uint64_t bytes = lead.u32(info + kProfileSizeField);
        if (bytes > 0 && bytes <= kMaxProfileBytes && offset <= fileSize && bytes <= fileSize - offset) {
            header.profileOffset = offset;
            header.profileBytes = bytes;
        }
    }
    if (size == kV5Header)
        header.intent = IntentOf(lead.u32(info + kIntentField));
    return header;
}

} // namespace bmp
