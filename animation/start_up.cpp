// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "animation/animation.h"
#include "services/services.h"

namespace animation {

std::int32_t FrameNumber = 0;
std::int32_t DelayCount = 0;

namespace {

// The frame number that says the tick has asked for no frame yet.
constexpr std::int32_t kNoFrameYet = kFirstFrame - 1;
constexpr std::int32_t kFirstDelayCount = 0;

constexpr std::int16_t kBaseSizePixels = 130;
// Room for the window's frame and caption around the picture.
constexpr std::int16_t kAllowanceAcrossPixels = 9;
constexpr std::int16_t kAllowanceDownPixels = 27;

// The size formula is 16-bit arithmetic; a result that left that range
// would be an overflow, and here it stops the build instead.
constexpr std::int16_t OuterSizeTwips(std::int16_t allowancePixels)
{
    const int twips = (kBaseSizePixels + allowancePixels) * services::kTwipsPerPixel;
    if (twips > std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("window size overflows 16 bits");
    return static_cast<std::int16_t>(twips);
}

constexpr std::int16_t kOuterWidthTwips = OuterSizeTwips(kAllowanceAcrossPixels);
constexpr std::int16_t kOuterHeightTwips = OuterSizeTwips(kAllowanceDownPixels);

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
