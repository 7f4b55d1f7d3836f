// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <span>

namespace bmp {

// How much of a zlib stream deflate stored as it is, which inflating
// copies rather than decodes: the stored blocks it starts with, up to the
// first block of another kind. Fed the stream in pieces, in order; only
// the blocks' headers are read.
class StoredDeflate {
public:
    void feed(std::span<const std::uint8_t> bytes);
    std::uint64_t storedBytes() const { return m_stored; }

private:
    enum class Next { ZlibHeader, BlockHeader, Length, Done };
    void take(std::uint8_t byte);

    Next m_next = Next::ZlibHeader;
    int m_have = 0;
    std::uint8_t m_fields[4]{};
    bool m_final = false;
    std::uint64_t m_skip = 0; // of a stored block's bytes
    std::uint64_t m_stored = 0;
};

} // namespace bmp
