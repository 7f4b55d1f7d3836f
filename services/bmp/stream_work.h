// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>

#include <cstdint>

namespace bmp {

// What Qt's readers and Little CMS spend on an embedded stream's picture,
// in nanoseconds here, worst cases taken (noise at the best quality), as
// bench_decode's costliest frames measure them: the header phase adds
// them up for kMaxStreamWork to bound.

// JPEG: each pixel written out. A sequential scan's blocks, and their
// coefficients' codes, no more than 64 a block nor than a byte can hold.
// A progressive scan's blocks and bytes; one that refines AC
// coefficients steps through all of its band in every block, and its
// bytes are a bit for each coefficient it refines.
inline constexpr std::uint64_t kJpegWorkPerPixel = 8;
inline constexpr std::uint64_t kJpegWorkPerSequentialBlock = 100;
inline constexpr std::uint64_t kJpegWorkPerSymbol = 5;
inline constexpr std::uint64_t kJpegMostSymbolsPerByte = 8;
inline constexpr std::uint64_t kJpegWorkPerProgressiveBlock = 17;
inline constexpr std::uint64_t kJpegWorkPerProgressiveByte = 16;
inline constexpr std::uint64_t kJpegWorkPerRefinedCoefficient = 1;
inline constexpr std::uint64_t kJpegWorkPerRefiningByte = 32;
// PNG: each byte of raw rows unfiltered, each byte of image data inflated
// or, where deflate stored it, copied and checked.
inline constexpr std::uint64_t kPngWorkPerRawByte = 4;
inline constexpr std::uint64_t kPngWorkPerDataByte = 11;
inline constexpr std::uint64_t kPngWorkPerStoredByte = 3;
// Colours converted, a pixel: 16-bit ones, and 8-bit ones through lookup
// tables, take Little CMS's general path; 8-bit ones through a matrix our
// own loop, gray ones a table of their levels.
inline constexpr std::uint64_t kDeepConversionWorkPerPixel = 65;
inline constexpr std::uint64_t kTableConversionWorkPerPixel = 45;
inline constexpr std::uint64_t kConversionWorkPerPixel = 5;

// Converting `pixels` from the profile (empty for sRGB) to the target
// (empty for sRGB), where either is a profile: 16-bit pixels or 8-bit.
std::uint64_t ConversionWork(std::uint64_t pixels, bool deep, const QByteArray& profile, const QByteArray& target);

} // namespace bmp
