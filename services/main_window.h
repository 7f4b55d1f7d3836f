// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include "services/picture_window.h"
#include "services/window_definition.h"

namespace services {

// What MainWindow() makes the window from: the program's entry hands the
// definition over, through Program, before the start-up runs.
void DefineMainWindow(const WindowDefinition& definition);

// The window MainWindow() made; none before its first call.
PictureWindow* MadeMainWindow();

// Takes down the window MainWindow() made, which must go before the
// application it belongs to.
void CloseMainWindow();

} // namespace services
