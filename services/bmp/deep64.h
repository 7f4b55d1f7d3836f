// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QRect>

namespace bmp {

// Rows `part` of a picture of 64-bit pixels as the file stores them, four
// little-endian 16-bit words a pixel (blue, green, red, alpha: s2.13 fixed
// point, linear light) held in a Format_RGBA64 image's rows, never read
// as Qt's own, made Qt's ARGB32 with straight alpha: colours clamped to
// [0, 1] and sRGB-encoded, alpha clamped and scaled. Turned, the part's
// last row comes first.
QImage Unpacked64(const QImage& stored, const QRect& part, bool turned);

} // namespace bmp
