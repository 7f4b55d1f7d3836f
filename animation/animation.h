// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "services/services.h"

namespace animation {

// The frames: 1001 to 1040 once, then 1021 to 1040 over and over.
inline constexpr std::int32_t kFirstFrame = 1001;
inline constexpr std::int32_t kLoopStart = 1021;
inline constexpr std::int32_t kLastFrame = 1040;

// The animation's state, the main thread's alone: StartUp and FrameTick,
// which its event loop runs, are all that read or write it.
//
// The number of the frame the tick last asked for; kFirstFrame - 1 means
// none yet.
extern std::int32_t FrameNumber;
// Ticks counted toward the start pause; held at its end once it is over.
extern std::int32_t DelayCount;

inline constexpr const char* kNamePrefix = "Pic";
inline constexpr const char* kNameSuffix = ".bmp";

// The prefix, the frame number in plain decimal digits, the suffix.
inline std::string FrameFileName(std::int32_t frameNumber)
{
    return kNamePrefix + std::to_string(frameNumber) + kNameSuffix;
}

// The first frame's name, a fixed text: the one FrameFileName forms for
// kFirstFrame.
inline constexpr const char* kFirstFrameName = "Pic1001.bmp";

// The main window's outer size, frame and caption included: the base
// size and room for the frame and caption around the picture.
inline constexpr std::int16_t kBaseSizePixels = 130;
inline constexpr std::int16_t kAllowanceAcrossPixels = 9;
inline constexpr std::int16_t kAllowanceDownPixels = 27;

// The size formula is 16-bit arithmetic; a result that left that range
// would be an overflow, and here it stops the build instead.
constexpr std::int16_t OuterSizeTwips(std::int16_t allowancePixels)
{
    const int twips = (kBaseSizePixels + allowancePixels) * services::kTwipsPerPixel;
    if (twips > std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("window size overflows 16 bits");
    return static_cast<std::int16_t>(twips);
}

inline constexpr std::int16_t kOuterWidthTwips = OuterSizeTwips(kAllowanceAcrossPixels);
inline constexpr std::int16_t kOuterHeightTwips = OuterSizeTwips(kAllowanceDownPixels);

// Primes the counters, opens the main window and shows the first frame.
void StartUp();

// Moves the animation on by one tick of the main window's timer.
void FrameTick();

} // namespace animation
