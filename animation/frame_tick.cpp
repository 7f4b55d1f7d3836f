// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "animation/animation.h"
#include "services/services.h"

namespace animation {

namespace {

// DelayCount must pass this before frames advance, and is held here after.
constexpr std::int32_t kPauseLimit = 5;

} // namespace

void FrameTick()
{
    ++DelayCount;
    if (DelayCount <= kPauseLimit)
        return;
    DelayCount = kPauseLimit;

    ++FrameNumber;
    if (FrameNumber > kLastFrame)
        FrameNumber = kLoopStart;

    // Read from disk on every tick: a frame may change while it plays.
    services::Window& mainWindow = services::MainWindow();
    mainWindow.SetPicture(services::OpenPicture(FrameFileName(FrameNumber)));
    mainWindow.Refresh();
}

} // namespace animation
