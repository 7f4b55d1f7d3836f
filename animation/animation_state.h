// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace animation {

// The number of the frame the tick last asked for; 1000 means none yet.
extern std::int32_t FrameNumber;
// Ticks counted toward the start pause; held at 5 once it is over.
extern std::int32_t DelayCount;

} // namespace animation
