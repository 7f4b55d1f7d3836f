// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <array>
#include <cstdint>

namespace bmp {

// 16-bit pixels without masks of their own are 5-5-5.
inline constexpr std::array<std::uint32_t, 4> kDefault16BitMasks{0x7c00, 0x03e0, 0x001f, 0};

// A picture of 16-bit pixels as the file stores them, little-endian words
// held in a Format_RGB16 image's rows (never read as Qt's own), made Qt's
// 32-bit pixels: RGB32, or ARGB32 with straight alpha where the masks have
// one; each channel v * 255 / max, rounded. pictureArea, the whole
// picture's, says whether a table of every value pays for itself.
QImage Unpacked16(const QImage& words, const std::array<std::uint32_t, 4>& masks, std::uint64_t pictureArea);

} // namespace bmp
