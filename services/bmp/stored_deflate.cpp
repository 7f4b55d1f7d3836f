// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "stored_deflate.h"

#include <algorithm>

namespace bmp {

void StoredDeflate::feed(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && m_next != Next::Done) {
        if (m_skip > 0) {
            const std::uint64_t skipped = std::min<std::uint64_t>(m_skip, bytes.size() - at);
            m_skip -= skipped;
            at += static_cast<std::size_t>(skipped);
            continue;
        }
        take(bytes[at++]);
    }
}

void StoredDeflate::take(std::uint8_t byte)
{
    switch (m_next) {
    case Next::ZlibHeader: // a method and flags byte, a check byte
        if (++m_have == 2) {
            m_next = Next::BlockHeader;
            m_have = 0;
        }
        return;
    case Next::BlockHeader: {
        // A stored block's header is whole bytes, and only a stored block
        // leaves the next one on a byte's boundary.
        constexpr std::uint8_t kFinal = 1, kKind = 6;
        if (m_final || (byte & kKind) != 0) {
            m_next = Next::Done;
            return;
        }
        m_final = (byte & kFinal) != 0;
        m_next = Next::Length;
        return;
    }
    case Next::Length: { // its length, then that length's complement
        m_fields[m_have++] = byte;
        if (m_have < 4)
            return;
        m_have = 0;
        const unsigned length = m_fields[0] | unsigned(m_fields[1]) << 8;
        const unsigned complement = m_fields[2] | unsigned(m_fields[3]) << 8;
        if ((length ^ complement) != 0xffff) {
            m_next = Next::Done;
            return;
        }
        m_stored += length;
        m_skip = length;
        m_next = Next::BlockHeader;
        return;
    }
    case Next::Done:
        return;
    }
}

} // namespace bmp
