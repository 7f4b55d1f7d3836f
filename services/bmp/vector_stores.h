// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vector.h"

namespace bmp {

// The stores that run-length data makes of its runs and literals, a block
// at a time where the processor allows.

// A run of count pixels of one value, at most 255 and most often a few:
// sixteen bytes of the value's pattern at a time where the processor has
// SSE2, else eight, then what is left. A string instruction or a call to
// memset, as the compiler makes of a fill of unknown length, costs more
// than such a run.
template <typename Pixel>
inline void FillRun(Pixel* out, std::int64_t count, Pixel value)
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
inline constexpr std::int64_t kBlockBytes = 16;

inline void FillShort(std::uint8_t* out, std::uint8_t value)
{
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::memcpy(out, &pattern, sizeof pattern);
    std::memcpy(out + sizeof pattern, &pattern, sizeof pattern);
}

inline void CopyShort(std::uint8_t* out, const std::uint8_t* in, std::size_t count, bool roomForABlock)
{
    if (roomForABlock && count <= kBlockBytes)
        std::memcpy(out, in, kBlockBytes);
    else // a call: the compiler makes a string instruction of a memcpy of unknown length, slow to start
        std::memmove(out, in, count);
}

} // namespace bmp
