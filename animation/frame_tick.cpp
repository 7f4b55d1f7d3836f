#include "frame_tick.h"

namespace animation {

// The ticks only count for now; the frames are shown in a later change.
void FrameTick()
{
}

std::string FrameFileName(std::int32_t frameNumber)
{
    return "Pic" + std::to_string(frameNumber) + ".bmp";
}

} // namespace animation
