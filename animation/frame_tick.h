// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>

namespace animation {

// The highest frame number shown.
inline constexpr std::int32_t kLastFrame = 1040;

// Moves the animation on by one tick of the main window's timer.
void FrameTick();

// "Pic" + the frame number in plain decimal digits + ".bmp".
std::string FrameFileName(std::int32_t frameNumber);

} // namespace animation
