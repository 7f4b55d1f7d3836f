// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstdint>

namespace bmp {

// A 0xAARRGGBB pixel's colour premultiplied by its alpha as
// round(c * a / 255) exactly: Qt's qPremultiply rounds 24 of the 65,536
// pairs one level low, which shows over the window's white. Red and blue
// go side by side in one word: x / 255 rounded is
// (x + 128 + ((x + 128) >> 8)) >> 8 for every product of two bytes, and
// with no branch the compiler can run many pixels at once.
inline std::uint32_t Premultiplied(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    const auto scaled = [alpha](std::uint32_t pair) {
        const std::uint32_t x = pair * alpha + 0x00800080u;
        return (x + (x >> 8 & 0x00ff00ffu)) >> 8 & 0x00ff00ffu;
    };
    return alpha << 24 | scaled(argb >> 8 & 0xffu) << 8 | scaled(argb & 0x00ff00ffu);
}

// A picture with straight alpha (ARGB32, RGBA64) made premultiplied, in
// place and on this thread: Qt's own conversion of a large picture waits
// on threads that a starved process may not get. Other formats stand.
void PremultiplyInPlace(QImage& picture);

} // namespace bmp
