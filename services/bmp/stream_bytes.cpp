// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "stream_bytes.h"

#include <algorithm>
#include <cstring>

#include <sys/uio.h>

#include "refuse.h"

namespace bmp {

void ReadBytes(Source& source, std::uint64_t offset, std::uint8_t* out, std::size_t size)
{
    iovec buffer{out, size};
    if (size > 0)
        source.read(offset, std::span(&buffer, 1));
}

StreamBytes::StreamBytes(Source& source, std::uint64_t start, std::uint64_t length)
    : m_source(source)
    , m_start(start)
    , m_length(length)
{
}

// The result points into the one block, so it holds only until a later peek or small copy refills
// it.
std::span<const std::uint8_t> StreamBytes::peek(std::uint64_t at, std::size_t most)
{
    // A start past the end leaves 0 rather than an unsigned difference wrapped round.
    const std::uint64_t left = at <= m_length ? m_length - at : 0;
    most = static_cast<std::size_t>(std::min<std::uint64_t>(most, left));
    // Only a request wholly inside the block is served from it: with bytes 0 to 65535 held, 10
    // bytes at 65530 would end at 65540, so the block is refilled from 65530.
    if (at < m_blockAt || at + most > m_blockAt + m_blockSize) {
        if (!m_block)
            m_block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes);
        m_blockAt = at;
        m_blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, left));
        ReadBytes(m_source, m_start + at, m_block.get(), m_blockSize);
    }
    return {m_block.get() + (at - m_blockAt), most};
}

void StreamBytes::copy(std::uint64_t at, std::uint8_t* out, std::size_t count)
{
    // Checked first because peek shortens its result at the span's end, and the memcpy below would
    // then read past it.
    if (!has(at, count))
        RefuseTruncated();
    if (count >= kBlockBytes) {
        ReadBytes(m_source, m_start + at, out, count);
        return;
    }
    const std::span<const std::uint8_t> bytes = peek(at, count);
    std::memcpy(out, bytes.data(), count);
}

} // namespace bmp
