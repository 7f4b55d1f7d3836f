// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "animation_state.h"

namespace animation {

std::int32_t FrameNumber = 0;
std::int32_t DelayCount = 0;

} // namespace animation
