// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "profile_check.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "byte_order.h"

namespace bmp {

namespace {

constexpr std::uint32_t Signature(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
        | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint64_t kHeaderBytes = 128;
constexpr std::uint64_t kTagEntryBytes = 12;
// Little CMS opens no profile of more tags.
constexpr std::uint32_t kMostTags = 100;
// Little CMS's most channels of a table, and of a multi-process element.
constexpr unsigned kMostChannels = 15;
// Little CMS holds every segmented curve as this many 16-bit entries too.
constexpr std::uint64_t kSegmentedCurveSamples = 4096;

// One walk over a profile's tag table and the tables its tags hold. Each
// function takes where its table starts and where the bytes it may use end,
// and fails on anything Little CMS would read past them.
class Walk {
public:
    Walk(const QByteArray& icc, ProfileUse use)
        : m_bytes(reinterpret_cast<const std::uint8_t*>(icc.constData()))
        , m_size(static_cast<std::uint64_t>(icc.size()))
        , m_mostCurveEntries(use == ProfileUse::Screen ? kMostScreenCurveEntries : UINT32_MAX)
    {
    }

    bool profile()
    {
        if (m_size < kHeaderBytes + 4)
            return false;
        const std::uint64_t end = std::min<std::uint64_t>(u32(0), m_size);
        const std::uint32_t count = u32(kHeaderBytes);
        if (count > kMostTags || !Within(kHeaderBytes + 4, count * kTagEntryBytes, m_size))
            return false;
        std::set<std::pair<std::uint32_t, std::uint32_t>> read;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = kHeaderBytes + 4 + i * kTagEntryBytes;
            const std::uint32_t offset = u32(entry + 4), size = u32(entry + 8);
            // Little CMS skips a tag past the end, and reads a tag that
            // another one names by the same offset and size only once.
            if (!Within(offset, size, end) || !read.emplace(offset, size).second)
                continue;
            if (!tag(offset, offset + std::uint64_t(size)))
                return false;
        }
        return true;
    }

private:
    static bool Within(std::uint64_t at, std::uint64_t length, std::uint64_t end)
    {
        return at <= end && length <= end - at;
    }

    std::uint32_t u32(std::uint64_t at) const { return BigEndian(m_bytes + at, 4); }
    std::uint16_t u16(std::uint64_t at) const { return std::uint16_t(BigEndian(m_bytes + at, 2)); }
    std::uint8_t u8(std::uint64_t at) const { return m_bytes[at]; }

    // Bytes Little CMS holds for what it reads, counted each time it does.
    bool charge(std::uint64_t bytes)
    {
        m_tableBytes += bytes;
        return m_tableBytes <= kMostProfileTableBytes;
    }

    // A grid's entries, each at least a byte of the table: no more than its
    // bytes, so the product cannot overflow. Zero where it is no grid.
    std::uint64_t gridEntries(std::uint64_t points, unsigned inputs, unsigned outputs) const
    {
        std::uint64_t entries = outputs;
        for (unsigned i = 0; i < inputs; ++i) {
            const unsigned count = u8(points + i);
            if (count < 2)
                return 0;
            entries *= count;
            if (entries > m_size)
                return 0;
        }
        return entries;
    }

    static int GridStages(unsigned inputs) { return inputs > 3 ? 1 << (inputs - 3) : 1; }

    bool tag(std::uint64_t at, std::uint64_t end)
    {
        if (!Within(at, 8, end))
            return true; // Little CMS reads no tag this short
        switch (u32(at)) {
        case Signature("curv"):
        case Signature("para"):
            return curve(at, end) != 0;
        case Signature("mft1"):
            return lut8(at, end);
        case Signature("mft2"):
            return lut16(at, end);
        case Signature("mAB "):
            return lutAToB(at, end, true);
        case Signature("mBA "):
            return lutAToB(at, end, false);
        case Signature("mpet"):
            return multiProcess(at, end);
        default:
            return true; // read, where at all, into what its size holds
        }
    }

    // The curve's length in bytes, or 0 where it is none.
    std::uint64_t curve(std::uint64_t at, std::uint64_t end)
    {
        if (!Within(at, 12, end))
            return 0;
        std::uint64_t length = 0;
        if (u32(at) == Signature("curv")) {
            const std::uint32_t entries = u32(at + 8);
            if (entries > m_mostCurveEntries)
                return 0;
            length = 12 + 2 * std::uint64_t(entries);
            if (!charge(2 * std::uint64_t(entries)))
                return 0;
        } else if (u32(at) == Signature("para")) {
            constexpr std::uint64_t kParameters[] = {1, 3, 4, 5, 7};
            const std::uint16_t type = u16(at + 8);
            if (type >= std::size(kParameters))
                return 0;
            length = 12 + 4 * kParameters[type];
        } else {
            return 0;
        }
        return Within(at, length, end) ? length : 0;
    }

    // Curves one after another, each starting on a four-byte boundary.
    bool curves(std::uint64_t at, unsigned count, std::uint64_t end)
    {
        for (unsigned i = 0; i < count; ++i) {
            const std::uint64_t length = curve(at, end);
            if (length == 0)
                return false;
            at += (length + 3) / 4 * 4;
        }
        return true;
    }

    // The entries of an mft1 or mft2 table's grid, its points (at byte 10)
    // to the power of its inputs, times its outputs; 0 where it has fewer
    // than two points or more entries than the profile has bytes.
    std::uint64_t lutGridEntries(std::uint64_t at, unsigned inputs, unsigned outputs) const
    {
        const unsigned points = u8(at + 10);
        std::uint64_t entries = 1;
        for (unsigned i = 0; i < inputs && entries <= m_size; ++i)
            entries *= points;
        entries *= outputs;
        return points < 2 || entries > m_size ? 0 : entries;
    }

    bool lut8(std::uint64_t at, std::uint64_t end)
    {
        if (!Within(at, 48, end))
            return false;
        const unsigned inputs = u8(at + 8), outputs = u8(at + 9);
        if (inputs == 0 || outputs == 0 || inputs > kMostChannels || outputs > kMostChannels
            || 3 + GridStages(inputs) > kMostTableStages)
            return false;
        const std::uint64_t entries = lutGridEntries(at, inputs, outputs);
        if (entries == 0)
            return false;
        const std::uint64_t curveEntries = 256 * std::uint64_t(inputs + outputs);
        return Within(at + 48, curveEntries + entries, end) && charge(2 * (curveEntries + entries));
    }

    bool lut16(std::uint64_t at, std::uint64_t end)
    {
        if (!Within(at, 52, end))
            return false;
        const unsigned inputs = u8(at + 8), outputs = u8(at + 9);
        const std::uint64_t inEntries = u16(at + 48), outEntries = u16(at + 50);
        if (inputs == 0 || outputs == 0 || inputs > kMostChannels || outputs > kMostChannels
            || 3 + GridStages(inputs) > kMostTableStages || inEntries < 2 || outEntries < 2)
            return false;
        const std::uint64_t entries = lutGridEntries(at, inputs, outputs);
        if (entries == 0)
            return false;
        const std::uint64_t all = inEntries * inputs + entries + outEntries * outputs;
        return Within(at + 52, 2 * all, end) && charge(2 * all);
    }

    // mAB and mBA: up to three sets of curves, a matrix and a grid, each
    // where an offset from the tag's start says.
    bool lutAToB(std::uint64_t at, std::uint64_t end, bool aToB)
    {
        if (!Within(at, 32, end))
            return false;
        const unsigned inputs = u8(at + 8), outputs = u8(at + 9);
        if (inputs == 0 || outputs == 0 || inputs > kMostChannels || outputs > kMostChannels)
            return false;
        const std::uint32_t b = u32(at + 12), matrix = u32(at + 16), m = u32(at + 20), grid = u32(at + 24),
                            a = u32(at + 28);
        const unsigned aCurves = aToB ? inputs : outputs, otherCurves = aToB ? outputs : inputs;
        if ((a && !curves(at + a, aCurves, end)) || (b && !curves(at + b, otherCurves, end))
            || (m && !curves(at + m, otherCurves, end)) || (matrix && !Within(at + matrix, 48, end)))
            return false;
        if (!grid)
            return true;
        if (4 + GridStages(inputs) > kMostTableStages || !Within(at + grid, 20, end))
            return false;
        const std::uint64_t entries = gridEntries(at + grid, inputs, outputs);
        const unsigned precision = u8(at + grid + 16);
        return entries != 0 && (precision == 1 || precision == 2) && Within(at + grid + 20, entries * precision, end)
            && charge(2 * entries);
    }

    bool multiProcess(std::uint64_t at, std::uint64_t end)
    {
        if (!Within(at, 16, end))
            return false;
        const unsigned inputs = u16(at + 8), outputs = u16(at + 10);
        const std::uint32_t count = u32(at + 12);
        if (inputs == 0 || outputs == 0 || inputs > kMostChannels || outputs > kMostChannels
            || count > unsigned(kMostTableStages) || !Within(at + 16, 8 * std::uint64_t(count), end))
            return false;
        int stages = 0;
        // Every entry is read, however many share an offset.
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t offset = u32(at + 16 + 8 * i), size = u32(at + 20 + 8 * i);
            if (!Within(at + offset, size, end) || !element(at + offset, at + offset + size, stages)
                || stages > kMostTableStages)
                return false;
        }
        return true;
    }

    bool element(std::uint64_t at, std::uint64_t end, int& stages)
    {
        if (!Within(at, 12, end))
            return false;
        const unsigned inputs = u16(at + 8), outputs = u16(at + 10);
        if (inputs > kMostChannels || outputs > kMostChannels)
            return false;
        ++stages;
        switch (u32(at)) {
        case Signature("bACS"):
        case Signature("eACS"):
            return true; // Little CMS passes over these
        case Signature("matf"): {
            const std::uint64_t values = std::uint64_t(inputs) * outputs + outputs;
            return Within(at + 12, 4 * values, end) && charge(8 * values);
        }
        case Signature("clut"): {
            stages += GridStages(inputs) - 1;
            if (inputs == 0 || outputs == 0 || !Within(at, 28, end))
                return false;
            const std::uint64_t entries = gridEntries(at + 12, inputs, outputs);
            return entries != 0 && Within(at + 28, 4 * entries, end) && charge(4 * entries);
        }
        case Signature("cvst"): {
            if (inputs == 0 || inputs != outputs || !Within(at + 12, 8 * std::uint64_t(inputs), end))
                return false;
            for (unsigned i = 0; i < inputs; ++i) {
                const std::uint64_t offset = u32(at + 12 + 8 * i), size = u32(at + 16 + 8 * i);
                if (!Within(at + offset, size, end) || !segmentedCurve(at + offset, at + offset + size))
                    return false;
            }
            return true;
        }
        default:
            return false; // Little CMS reads no further
        }
    }

    bool segmentedCurve(std::uint64_t at, std::uint64_t end)
    {
        if (!Within(at, 12, end) || u32(at) != Signature("curf"))
            return false;
        const std::uint16_t segments = u16(at + 8);
        m_segments += segments;
        if (segments == 0 || m_segments > kMostCurveSegments || !charge(2 * kSegmentedCurveSamples))
            return false;
        at += 12 + 4 * (std::uint64_t(segments) - 1); // past the breakpoints
        for (unsigned i = 0; i < segments; ++i) {
            if (!Within(at, 12, end))
                return false;
            std::uint64_t length = 0;
            if (u32(at) == Signature("parf")) {
                constexpr std::uint64_t kParameters[] = {4, 5, 5};
                const std::uint16_t type = u16(at + 8);
                if (type >= std::size(kParameters))
                    return false;
                length = 12 + 4 * kParameters[type];
            } else if (u32(at) == Signature("samf")) {
                const std::uint64_t points = u32(at + 8);
                length = 12 + 4 * points;
                if (!charge(8 * (points + 1)))
                    return false;
            } else {
                return false;
            }
            if (!Within(at, length, end))
                return false;
            at += length;
        }
        return true;
    }

    const std::uint8_t* m_bytes;
    std::uint64_t m_size;
    std::uint32_t m_mostCurveEntries;
    std::uint64_t m_tableBytes = 0;
    std::uint32_t m_segments = 0;
};

} // namespace

bool ProfileWithinBounds(const QByteArray& icc, ProfileUse use)
{
    return Walk(icc, use).profile();
}

} // namespace bmp
