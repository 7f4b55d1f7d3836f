// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <cstdint>

#include "animation/animation.h"
#include "services/services.h"

namespace animation {

std::int32_t FrameNumber = 0;
std::int32_t DelayCount = 0;

namespace {

// The frame number that says the tick has asked for no frame yet.
constexpr std::int32_t kNoFrameYet = kFirstFrame - 1;
constexpr std::int32_t kFirstDelayCount = 0;

} // namespace

void StartUp()
{
    FrameNumber = kNoFrameYet;
    DelayCount = kFirstDelayCount;

    services::Window& mainWindow = services::MainWindow();
    // The first operation creates the window, hidden; its definition says
    // maximized, but it opens normal.
    mainWindow.SetWindowState(services::WindowState::Normal);
    mainWindow.SetWidth(static_cast<services::Twips>(kOuterWidthTwips));
    mainWindow.SetHeight(static_cast<services::Twips>(kOuterHeightTwips));
    mainWindow.Show();
    // No Refresh: the event loop paints the picture when it next runs.
    mainWindow.SetPicture(services::OpenPicture(kFirstFrameName));
}

} // namespace animation
