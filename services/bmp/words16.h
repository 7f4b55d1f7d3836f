// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace bmp {

// 16-bit pixels without masks of their own are 5-5-5.
inline constexpr std::array<std::uint32_t, 4> kDefault16BitMasks{0x7c00, 0x03e0, 0x001f, 0};

// Every 16-bit value's colour under one set of masks.
using Colours16 = std::vector<std::uint32_t>;

// The table of the last masks asked for, kept for the frames that follow
// while their masks are the same, as an animation's most often are. Owned
// by the target the frame reader hands down, and as it is, used on one
// thread.
class Colours16Cache {
public:
    // The table for a picture of pictureArea pixels in these masks; none
    // where the picture is too small to pay for one, or where its kind is
    // worked out as fast without.
    std::shared_ptr<const Colours16> tableFor(const std::array<std::uint32_t, 4>& masks, std::uint64_t pictureArea);

private:
    std::array<std::uint32_t, 4> m_masks{};
    std::shared_ptr<const Colours16> m_table;
};

// A picture of 16-bit pixels as the file stores them, little-endian words
// held in a Format_RGB16 image's rows (never read as Qt's own), made Qt's
// 32-bit pixels: RGB32, or ARGB32 with straight alpha where the masks have
// one; each channel v * 255 / max, rounded, through the table where given.
QImage Unpacked16(const QImage& words, const std::array<std::uint32_t, 4>& masks, const Colours16* table);

} // namespace bmp
