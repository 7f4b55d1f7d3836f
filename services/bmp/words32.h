// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstdint>

namespace bmp {

// 32-bit pixels as the file stores them, little-endian words in a
// Format_RGB32 or ARGB32 image's rows, made native in place: an RGB32
// image's unused fourth byte made opaque, as Qt's RGB32 must be.
void MakeNativeWords(QImage& pixels);

} // namespace bmp
