// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>

#include <cstdint>

namespace bmp {

// Little CMS allocates what a profile's tables declare before it finds
// their data missing, reads a table element once for every time a
// multi-process tag lists it, and builds a conversion in a time that grows
// with the square of its stages. So a profile is walked first, and left
// out where it asks more than these.

// The tables Little CMS reads from one profile, as it holds them (16-bit
// or float entries), each counted as many times as it is read: as much as
// the largest profile read holds in its bytes, which Little CMS takes some
// 50 ms to read here. RGB and gray profiles' tables take a few hundred KB.
inline constexpr std::uint64_t kMostProfileTableBytes = 4ull << 20;
// Stages of one table (a multi-process tag's elements, or the curves,
// matrix and grid of a lookup table), where a grid of n inputs past three
// counts 2^(n-3), since each point through it costs as many three-input
// lookups: five inputs at most. Profiles that tools write have up to five
// stages; six of costly curves take some 40 ms to build into a conversion
// here.
inline constexpr int kMostTableStages = 6;
// Entries of one sampled curve of the screen's profile: Little CMS inverts
// those by a search that is linear in them for each of 4,096 points.
inline constexpr std::uint32_t kMostScreenCurveEntries = 1024;
// Segments of the segmented curves of all multi-process tags, counted each
// time they are read: each is looked through for 4,096 points.
inline constexpr std::uint32_t kMostCurveSegments = 256;

// What the profile is for: a frame's colours, or the screen's, whose
// curves are inverted.
enum class ProfileUse { Source, Screen };

// Whether every table the profile declares lies within its bytes and all
// of them together stay within the bounds above.
bool ProfileWithinBounds(const QByteArray& icc, ProfileUse use);

} // namespace bmp
