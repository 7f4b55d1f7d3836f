// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstdint>

namespace bmp {

// A colour and its alpha, premultiplied as round(c * a / 255) exactly:
// Qt's qPremultiply rounds 24 of the 65,536 pairs one level low, which
// shows over the window's white.
inline std::uint32_t Premultiplied(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    const auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return alpha << 24 | scaled(red) << 16 | scaled(green) << 8 | scaled(blue);
}

inline std::uint32_t Premultiplied(std::uint32_t argb)
{
    return Premultiplied(argb >> 16 & 0xff, argb >> 8 & 0xff, argb & 0xff, argb >> 24);
}

// A picture with straight alpha (ARGB32, RGBA64) made premultiplied, in
// place and on this thread: Qt's own conversion of a large picture waits
// on threads that a starved process may not get. Other formats stand.
void PremultiplyInPlace(QImage& picture);

} // namespace bmp
