// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "stream_work.h"

#include <cstring>

#include "byte_order.h"

namespace bmp {

namespace {

// An ICC profile's header is 128 bytes: its colour space at 16, then the
// tag count, then twelve bytes a tag, its signature first.
constexpr qsizetype kIccHeader = 128, kIccSpace = 16, kTagEntry = 12;

bool IsGray(const QByteArray& icc)
{
    return icc.size() >= kIccHeader && std::memcmp(icc.constData() + kIccSpace, "GRAY", 4) == 0;
}

// Lookup tables in either direction, for any intent: Little CMS then
// takes its general path rather than a matrix's.
bool HoldsLookupTables(const QByteArray& icc)
{
    if (icc.size() < kIccHeader + 4)
        return false;
    const std::uint64_t count = BigEndian(reinterpret_cast<const std::uint8_t*>(icc.constData()) + kIccHeader, 4);
    const std::uint64_t room = static_cast<std::uint64_t>(icc.size() - kIccHeader - 4) / kTagEntry;
    for (std::uint64_t tag = 0; tag < count && tag < room; ++tag) {
        const char* signature = icc.constData() + kIccHeader + 4 + kTagEntry * static_cast<qsizetype>(tag);
        const bool toConnection = std::memcmp(signature, "A2B", 3) == 0 || std::memcmp(signature, "D2B", 3) == 0;
        const bool fromConnection = std::memcmp(signature, "B2A", 3) == 0 || std::memcmp(signature, "B2D", 3) == 0;
        if (toConnection || fromConnection)
            return true;
    }
    return false;
}

} // namespace

std::uint64_t ConversionWork(std::uint64_t pixels, bool deep, const QByteArray& profile, const QByteArray& target)
{
    if (profile.isEmpty() && target.isEmpty())
        return 0;
    // Gray colours go through a table of their levels.
    if (IsGray(profile))
        return pixels * kConversionWorkPerPixel;
    if (deep)
        return pixels * kDeepConversionWorkPerPixel;
    if (HoldsLookupTables(profile) || HoldsLookupTables(target))
        return pixels * kTableConversionWorkPerPixel;
    return pixels * kConversionWorkPerPixel;
}

} // namespace bmp
