// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstddef>

namespace bmp {

// Pictures from this many bytes up are blocks the C library maps afresh
// for each (its threshold stops at 32 MiB), whose page faults and unmapping
// cost a large frame more than its read.
inline constexpr std::size_t kLeastKeptPictureBytes = std::size_t(32) << 20;

// A picture of that size or more takes the memory of the last such picture
// given up, where that is enough, so that one frame's memory serves the
// next; a smaller one is Qt's own. Its pixels are not cleared. A null
// image where there is no memory. One thread: pictures so made are made
// and given up on the one thread that decodes and paints them.
QImage NewPictureMemory(int width, int height, QImage::Format format);

} // namespace bmp
