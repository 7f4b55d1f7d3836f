// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace bmp {

// One colour channel of a masked pixel, scaled to 8 bits: v * 255 / max,
// rounded.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : m_mask(mask)
        , m_shift(mask == 0 ? 0 : std::countr_zero(mask))
        , m_max(mask >> m_shift)
    {
        if (m_max != 0 && m_max <= kTableLimit) {
            m_table.resize(m_max + 1);
            for (std::uint32_t v = 0; v <= m_max; ++v)
                m_table[v] = scale(v);
        }
    }

    bool present() const { return m_mask != 0; }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? scale(v) : m_table[v];
    }

private:
    static constexpr std::uint32_t kTableLimit = 0xffff;

    std::uint8_t scale(std::uint32_t v) const
    {
        if (m_max == 0)
            return 0;
        return static_cast<std::uint8_t>((std::uint64_t(v) * 255 + m_max / 2) / m_max);
    }

    std::uint32_t m_mask;
    int m_shift;
    std::uint32_t m_max;
    std::vector<std::uint8_t> m_table;
};

// A masked pixel as Qt's native 0xAARRGGBB word, straight alpha, opaque
// where there is no alpha mask; masks in red, green, blue, alpha order.
struct MaskedPixel {
    explicit MaskedPixel(const std::array<std::uint32_t, 4>& masks)
        : red(masks[0])
        , green(masks[1])
        , blue(masks[2])
        , alpha(masks[3])
    {
    }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        return (alpha.present() ? alpha(pixel) << 24 : 0xff000000u) | red(pixel) << 16 | green(pixel) << 8
            | blue(pixel);
    }
    Channel red, green, blue, alpha;
};

} // namespace bmp
