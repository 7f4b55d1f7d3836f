// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace app {

// A window the window manager keeps hidden, or minimizes at once, is not
// painted: what waits for its first paint comes after this at the latest.
inline constexpr std::chrono::milliseconds kLongestWaitForFirstPaint{1000};

// Runs work once, as soon as Qt's event loop is back from the widget's
// first paint, which is then on screen; or kLongestWaitForFirstPaint from
// now where none comes; or at once where there is no widget. Qt's thread
// only.
void RunAfterFirstPaint(QWidget* widget, std::function<void()> work);

} // namespace app
