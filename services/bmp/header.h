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

// What we decode at most, checked before anything is allocated.
inline constexpr std::int64_t kMaxSidePixels = 32768;
// The decoded picture as 32-bit pixels.
inline constexpr std::uint64_t kMaxPictureBytes = 256ull << 20;
// Far past the pixel data of the largest picture, which 64-bit pixels
// store in twice its decoded bytes.
inline constexpr std::uint64_t kMaxPixelDataBytes = 1ull << 30;

// The file header, the largest info header, four masks and a full palette:
// all that the header phase reads lies within this many leading bytes.
inline constexpr std::size_t kLeadBytes = 14 + 124 + 4 * 4 + 256 * 4;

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

using Palette = std::array<std::uint32_t, 256>;

// Everything the pixel phase needs, decided from the file's lead bytes and
// its length.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    Compression compression = Compression::Rgb;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    Palette palette{};                    // 0xffRRGGBB; black past the file's entries
    std::size_t paletteEntries = 0;
    // Where the pixel data starts and how many of its bytes to decode.
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;

    bool indexed() const { return bitCount <= 8; }
    bool runLength() const
    {
        return compression == Compression::Rle8 || compression == Compression::Rle4
            || compression == Compression::Os2Rle24;
    }
    bool embedded() const { return compression == Compression::Jpeg || compression == Compression::Png; }
};

// Bytes in one stored row, padded to four.
std::size_t Stride(const Header& header);

// Refuses a picture past our limits.
void CheckSize(std::int64_t width, std::int64_t height);

// Reads and checks the headers. lead holds the file's first
// min(fileSize, kLeadBytes) bytes. Throws Error.
Header ReadHeader(const std::uint8_t* lead, std::size_t leadSize, std::uint64_t fileSize);

} // namespace bmp
