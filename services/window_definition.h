// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "services.h"

namespace services {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct TimerDefinition {
    std::string_view name;
    std::chrono::milliseconds interval;
    bool enabled;
    void (*onTick)();
};

// The stored definition a window is created from. Places and sizes are in
// twips.
struct WindowDefinition {
    std::string caption;
    Twips clientLeft;
    Twips clientTop;
    Twips clientWidth;
    Twips clientHeight;
    WindowState windowState;
    Rgb backgroundColour;
    bool backingImage;
    TimerDefinition timer;
    // What the window shows: for screen readers, and under an error
    // report, since that is what the program looks for. Asked for when the
    // window is made, once the user's language is known.
    std::string (*description)();
};

} // namespace services
