// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "main_window.h"

#include "animation/animation.h"
#include "services/translated.h"

namespace window {

using namespace std::chrono_literals;

namespace {

// The definition below stores this function, not its result, so no translation is looked up while
// that constant is initialised.
std::string PlayedFrames()
{
    // Both names come from the animation code, so the sentence follows a change of the frame
    // range.
    return services::Translated("MainWindow", "Tivrane plays the frames %1 to %2 from the folder it is started in.")
        .With({animation::kFirstFrameName, animation::FrameFileName(animation::kLastFrame)});
}

} // namespace

// Needs the header's extern declaration, since a namespace-scope const is otherwise local to its
// file. The 80 ms interval asks for 1000 / 80 = 12.5 FrameTick calls a second.
const services::WindowDefinition MainWindowDefinition{
    .caption = "Tivrane",
    .clientLeft = 60,
    .clientTop = 330,
    .clientWidth = 9510,
    .clientHeight = 6855,
    .windowState = services::WindowState::Maximized,
    .backgroundColour = {.red = 255, .green = 255, .blue = 255},
    .backingImage = true,
    .timer = {.name = "Timer1", .interval = 80ms, .enabled = true, .onTick = animation::FrameTick},
    .description = PlayedFrames,
};

} // namespace window
