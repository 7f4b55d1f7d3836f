// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cmath>
#include <cstdint>

#include "services.h"

namespace services {

// The display ratio the program's sizes are written for.
inline constexpr std::int16_t kTwipsPerPixel = 15;

inline int PixelsFromTwips(Twips twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

} // namespace services
