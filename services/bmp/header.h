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
// allocated. Two pictures of the largest size, the one on show and the
// next, with the most any decode needs beside them (the pixel data read, a
// progressive JPEG's coefficients at two bytes a sample), keep the whole
// process under 300 MB; the slowest of them, a progressive JPEG with the most
// scans, decodes in well under a second.
inline constexpr std::int64_t kMaxSidePixels = 32768;
// The decoded picture as 32-bit pixels: 4096 x 2048, which 4K UHD
// (3840 x 2160) fits in.
inline constexpr std::uint64_t kMaxPictureBytes = 32ull << 20;
// Ordinary progressive JPEGs have about ten scans; each one is another
// pass over the whole picture: 32 at the largest size took 0.4 s here.
inline constexpr int kMaxJpegScans = 32;
// The most a run-length stream for a picture can need: four bytes a pixel
// (an OS/2 24-bit run of one, or a delta over one pixel) and an end of
// line a row. Bytes past that are never read.
inline constexpr std::uint64_t kMaxRunLengthBytesPerPixel = 4;
// The most an embedded stream can need: twice the picture's bytes at the
// widest pixel Qt makes, 64 bits, and room for its metadata. Bytes past
// that are never read.
inline constexpr std::uint64_t kMaxStreamBytesPerPixel = 2 * 8;
inline constexpr std::uint64_t kMaxStreamMetadataBytes = 1ull << 20;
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

// Everything the pixel phase needs, decided from the file's lead bytes and
// its length.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    Compression compression = Compression::Rgb;
    std::array<std::uint32_t, kMostMasks> masks{}; // red, green, blue, alpha
    Palette palette{};                    // 0xffRRGGBB; black past the file's entries
    std::size_t paletteEntries = 0;
    // Where the pixel data starts and how many of its bytes to decode.
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
    // An ICC profile embedded in the file, where its pixels' colours are
    // given in; none where profileBytes is 0.
    std::uint64_t profileOffset = 0;
    std::uint64_t profileBytes = 0;

    // Palette indices, stored by the file itself, not in an embedded stream.
    bool indexed() const { return bitCount <= 8 && !embedded(); }
    bool runLength() const
    {
        return compression == Compression::Rle8 || compression == Compression::Rle4
            || compression == Compression::Os2Rle24;
    }
    bool embedded() const { return compression == Compression::Jpeg || compression == Compression::Png; }
};

} // namespace bmp
