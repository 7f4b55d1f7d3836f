#include "main_window.h"

#include "animation/frame_tick.h"

namespace window {

using namespace std::chrono_literals;

const services::WindowDefinition MainWindow{
    .caption = "Tivrane",
    .clientLeft = 60,
    .clientTop = 330,
    .clientWidth = 9510,
    .clientHeight = 6855,
    .windowState = services::WindowState::Maximized,
    .backgroundColour = {.red = 255, .green = 255, .blue = 255},
    .backingImage = true,
    .timer = {.name = "Timer1", .interval = 80ms, .enabled = true, .onTick = animation::FrameTick},
};

} // namespace window
