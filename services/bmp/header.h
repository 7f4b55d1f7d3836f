// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace bmp {

// Why a file is not a picture we can show, in words for the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What we decode at most, checked in the header phase before anything is
// allocated. A picture as it is held, with all that its decode needs
// beside it, stays within this budget: with the program's own 26 MB, the
// process stays under 300 MB. Where two such pictures fit in it, the one
// on show and the next, the next is decoded beside the one on show; where
// only one does, the one on show is given up first, and so it is for
// every 64-bit picture, held as stored at 8 bytes a pixel. 8K UHD
// (7680 x 4320) fits twice for 16- and 24-bit, palette and run-length
// pictures, once for the other kinds a file stores itself but 64-bit, and
// DCI 4K (4096 x 2160) twice for every kind but 64-bit; an embedded stream
// must fit twice.
inline constexpr std::uint64_t kMemoryBudget = 240ull << 20;
// QImage holds a row of at most INT_MAX - 31 bits, and the widest pixel we
// hold, 64 bits (Qt's for 16-bit PNG, the file's for 64-bit pixels), sets
// the widest row; the painter draws whatever QImage holds. The budget
// bounds the rest.
inline constexpr std::int64_t kMaxSidePixels = (0x7fffffffll - 31) / 64;
// Ordinary progressive JPEGs have about ten scans; each one is another
// pass over the whole picture. So a picture may have 32, and as many fewer
// as keep its scans' pixels to what 32 scans of 4096 x 2048 come to, which
// take about half a second here: 30 at DCI 4K, and still 11 at the largest
// progressive JPEG the budget lets through.
inline constexpr int kMaxJpegScans = 32;
inline constexpr std::uint64_t kMaxJpegScanPixels = std::uint64_t(kMaxJpegScans) * 4096 * 2048;
// The most an embedded stream's decode and its colours' conversion may
// cost, as stream_work.h counts it: about 0.6 s here, so that a frame
// holds the program under a second even when the machine is busy.
inline constexpr std::uint64_t kMaxStreamWork = 600'000'000;
// The most a run-length stream for a picture can need: four bytes a pixel
// (an OS/2 24-bit run of one, or a delta over one pixel) and an end of
// line a row. Bytes past that are never read.
inline constexpr std::uint64_t kMaxRunLengthBytesPerPixel = 4;
// The most OS/2's Modified Huffman data for a picture can need: a byte a
// pixel (a run of one takes six bits at most, longer runs fewer a pixel)
// and four a row, for a white run of none to start it and an end of line
// after seven fill bits. Bytes past that are never read.
inline constexpr std::uint64_t kMaxHuffmanBytesPerPixel = 1;
inline constexpr std::uint64_t kMaxHuffmanBytesPerRow = 4;
// Each pixel of such a picture may be a run, and a code, of its own, at
// about 7 ns a code here: so a picture may have this many pixels, twice
// 8K UHD's, which in one-pixel runs take about half a second.
inline constexpr std::uint64_t kMaxHuffmanPixels = std::uint64_t(1) << 26;
// The most a JPEG's entropy-coded data can need, eight bytes a sample of a
// four-component picture; a PNG's image data is bounded by its raw rows.
inline constexpr std::uint64_t kMaxJpegBytesPerPixel = 32;
// An embedded stream's chunks or segments besides its pixel data, colour
// profile included: bytes past this are refused.
inline constexpr std::uint64_t kMaxStreamMetadataBytes = 5ull << 20;
// A PNG may split its data in chunks as small as it likes, and each costs
// its reader a pass: this many, plus one for each 256 pixels.
inline constexpr std::uint64_t kMostPngChunks = 1024;
inline constexpr std::uint64_t kPixelsPerPngChunk = 256;
// An embedded colour profile larger than this is not read: the largest
// ICC profiles, with big lookup tables, stay well below.
inline constexpr std::uint64_t kMaxProfileBytes = 4ull << 20;

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kLargestInfoHeader = 124; // Windows 5
inline constexpr std::size_t kMostMasks = 4;           // red, green, blue, alpha
inline constexpr std::size_t kMostPaletteEntries = 256;
// The file header, the largest info header, the masks and a full palette
// of four-byte entries: all that the header phase reads lies within this
// many leading bytes.
inline constexpr std::size_t kLeadBytes = kFileHeaderSize + kLargestInfoHeader + 4 * kMostMasks + 4 * kMostPaletteEntries;

enum class Compression : std::uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    Bitfields = 3,
    Jpeg = 4,
    Png = 5,
    AlphaBitfields = 6,
    // OS/2 2.x gives codes 3 and 4 meanings of its own; its headers are
    // told apart by size, and these values are ours.
    Os2Huffman = 0x10003,
    Os2Rle24 = 0x10004,
};

using Palette = std::array<std::uint32_t, kMostPaletteEntries>;

// How colours from a profile are brought into the screen's, as ICC and
// Windows 5 headers name them.
enum class Intent { Perceptual, RelativeColorimetric, Saturation, AbsoluteColorimetric };

// How the file stores its pixels and how the picture keeps them: the one
// value the header phase ends in, which the pixel phase asks, never the
// header's fields again.
enum class PixelLayout {
    Mono,          // 1-bit indices, read straight into Format_Mono
    Indices8,      // read straight into Format_Indexed8
    Indices4,      // unpacked into Format_Indexed8
    Indices2,      // unpacked into Format_Indexed8
    Bgr24,         // read straight into Format_BGR888
    Rgb24,         // a small picture's, made Format_RGB32, which Qt draws faster
    Words16,       // read straight: the file's words in Format_RGB16's rows
    Xrgb32,        // Qt's own order, read straight, the unused byte made opaque
    Argb32,        // Qt's own order with straight alpha, read straight
    Masked32,      // other masks, decoded into Format_RGB32
    MaskedAlpha32, // other masks with alpha, decoded into Format_ARGB32
    Deep64,        // read straight: the file's words in Format_RGBA64's rows
    Rle8,          // kept as stored; shown as 8-bit indices, 32-bit where skipped pixels need every index
    Rle4,          // kept as stored; shown as 8-bit indices
    Rle24,         // OS/2's, kept as stored; shown as colours
    Huffman,       // OS/2's Modified Huffman, into Format_Mono
    Embedded,      // PNG or JPEG, as Qt's reader makes it
};

// Everything the pixel phase needs, decided from the file's lead bytes and
// its length.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    Compression compression = Compression::Rgb;
    // Red, green, blue, alpha: the file's own, or for BI_RGB pixels their
    // fixed colours (16-bit ones' 5-5-5; 32-bit ones' with a Windows 4 or 5
    // header's alpha); else none.
    std::array<std::uint32_t, kMostMasks> masks{};
    Palette palette{};                    // 0xffRRGGBB; black past the file's entries
    std::size_t paletteEntries = 0;
    // Where the pixel data starts and how many of its bytes to decode.
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
    // An ICC profile embedded in the file, where its pixels' colours are
    // given in; none where profileBytes is 0.
    std::uint64_t profileOffset = 0;
    std::uint64_t profileBytes = 0;
    Intent intent = Intent::Perceptual;
    PixelLayout layout = PixelLayout::Mono;
    // Too large to be held beside another picture of its size.
    bool heldAlone = false;

    // Palette indices, stored by the file itself, not in an embedded stream.
    bool indexed() const { return bitCount <= 8 && !embedded(); }
    bool runLength() const
    {
        return compression == Compression::Rle8 || compression == Compression::Rle4
            || compression == Compression::Os2Rle24;
    }
    bool huffman() const { return compression == Compression::Os2Huffman; }
    bool embedded() const { return compression == Compression::Jpeg || compression == Compression::Png; }
    // Colour masks given by the file, not the bit count's defaults.
    bool masked() const { return compression == Compression::Bitfields || compression == Compression::AlphaBitfields; }
};

} // namespace bmp
