// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>

namespace animation {

// The frames: 1001 to 1040 once, then 1021 to 1040 over and over.
inline constexpr std::int32_t kFirstFrame = 1001;
inline constexpr std::int32_t kLoopStart = 1021;
inline constexpr std::int32_t kLastFrame = 1040;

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

// Primes the counters, opens the main window and shows the first frame.
void StartUp();

// Moves the animation on by one tick of the main window's timer.
void FrameTick();

} // namespace animation
