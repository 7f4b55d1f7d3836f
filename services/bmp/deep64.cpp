// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "deep64.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "byte_order.h"

namespace bmp {

namespace {

// s2.13 fixed point: kOne is 1.0.
constexpr int kOne = 1 << 13;

std::vector<std::uint8_t> SrgbTable()
{
    std::vector<std::uint8_t> table(kOne + 1);
    for (int v = 0; v <= kOne; ++v) {
        const double linear = double(v) / kOne;
        const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        table[v] = static_cast<std::uint8_t>(std::lround(encoded * 255));
    }
    return table;
}

// Each 16-bit channel value, as the file stores it, to its 8-bit colour
// (sRGB-encoded) or alpha: clamping and encoding folded into a table, so
// that a pixel is four lookups and a few shifts.
struct Deep {
    std::vector<std::uint8_t> colour, alpha;
};

Deep DeepTables()
{
    const std::vector<std::uint8_t> toSrgb = SrgbTable();
    Deep tables{std::vector<std::uint8_t>(1 << 16), std::vector<std::uint8_t>(1 << 16)};
    for (std::uint32_t stored = 0; stored < (1u << 16); ++stored) {
        const int value = std::clamp<int>(static_cast<std::int16_t>(stored), 0, kOne);
        tables.colour[stored] = toSrgb[static_cast<std::size_t>(value)];
        tables.alpha[stored] = static_cast<std::uint8_t>((value * 255 + kOne / 2) / kOne);
    }
    return tables;
}

} // namespace

QImage Unpacked64(const QImage& stored, const QRect& part, bool turned)
{
    static const Deep deep = DeepTables();
    const std::uint8_t* const colour = deep.colour.data();
    const std::uint8_t* const alpha = deep.alpha.data();
    const int width = part.width(), height = part.height();
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = stored.constScanLine(part.top() + (turned ? height - 1 - y : y))
            + static_cast<qsizetype>(part.left()) * 8;
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x, source += 8) {
            // Blue, green, red and alpha, from the low bits up.
            const std::uint64_t pixel = LittleU64(source);
            row[x] = std::uint32_t(alpha[pixel >> 48]) << 24 | std::uint32_t(colour[pixel >> 32 & 0xffff]) << 16
                | std::uint32_t(colour[pixel >> 16 & 0xffff]) << 8 | colour[pixel & 0xffff];
        }
    }
    return out;
}

} // namespace bmp
