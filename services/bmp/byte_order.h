// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace bmp {

// A file's fields and pixels are little-endian bytes; Qt's 32-bit pixels
// (and QRgb palettes) are native words, 0xAARRGGBB. Where the two agree,
// bytes read from a file can be a picture's own; elsewhere, each word is
// made native first.
constexpr bool kFileBytesAreNativeWords = std::endian::native == std::endian::little;

// Little-endian values at any alignment, one load where the machine's
// order is theirs.
inline std::uint32_t LittleU32(const std::uint8_t* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return kFileBytesAreNativeWords ? value : __builtin_bswap32(value);
}

inline std::uint64_t LittleU64(const std::uint8_t* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return kFileBytesAreNativeWords ? value : __builtin_bswap64(value);
}

// A big-endian value of `count` bytes (up to four), as PNG, JPEG and ICC
// profiles store their fields.
inline std::uint32_t BigEndian(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Where a native 32-bit word's bytes lie: blue, green, red and alpha, as
// Little CMS and byte-wise loops see a QRgb in memory.
struct WordBytes {
    int blue, green, red, alpha;
};
constexpr WordBytes kWordBytes = kFileBytesAreNativeWords ? WordBytes{0, 1, 2, 3} : WordBytes{3, 2, 1, 0};

} // namespace bmp
