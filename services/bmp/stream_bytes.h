// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "decoder.h"

namespace bmp {

// Fills out with size bytes of the file from offset on, or throws where
// the file ends first.
void ReadBytes(Source& source, std::uint64_t offset, std::uint8_t* out, std::size_t size);

// A span of a file's bytes read as it is walked: small reads come from a
// block read ahead, large ones go straight to where they are wanted, and
// nothing is read that is not asked for, nor past the span's end.
class StreamBytes {
public:
    StreamBytes(Source& source, std::uint64_t start, std::uint64_t length);

    std::uint64_t length() const { return m_length; }
    bool has(std::uint64_t at, std::uint64_t count) const { return at <= m_length && count <= m_length - at; }
    // Up to `most` bytes from at on, fewer only where the span ends; `most`
    // at most kBlockBytes.
    std::span<const std::uint8_t> peek(std::uint64_t at, std::size_t most);
    // Exactly count bytes from at on, or throws where the span ends first.
    void copy(std::uint64_t at, std::uint8_t* out, std::size_t count);

    static constexpr std::size_t kBlockBytes = 64 << 10;

private:
    Source& m_source;
    std::uint64_t m_start;
    std::uint64_t m_length;
    std::unique_ptr<std::uint8_t[]> m_block;
    std::uint64_t m_blockAt = 0;
    std::size_t m_blockSize = 0;
};

} // namespace bmp
