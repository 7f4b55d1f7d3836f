// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include "services/bmp/colour.h"

namespace services {

// The colours the screen shows: on X11, the ICC profile its root window
// carries (_ICC_PROFILE, or _ICC_PROFILE_n for screen n, as the ICC
// Profiles in X convention has it); sRGB elsewhere, or where the screen
// has none that can be used. Read when asked after the property has
// changed, at most once for each call however often it changes. On Qt's
// thread, as both are.
const bmp::Target& ScreenColours();

// Follows the screen's profile, once Qt has its display, and asks for it
// then, so that the first frame finds the answer come.
void WatchScreenColours();

} // namespace services
