// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include "services/picture_window.h"
#include "services/window_definition.h"

namespace services {

// What MainWindow() makes the window from: the program's entry hands the
// definition over, through Program, before the start-up runs. Its timer's
// ticks run through RunEndingOnError.
void DefineMainWindow(const WindowDefinition& definition);

// Runs work, our code called from Qt's. Qt does not let an exception cross
// its event loop, so an error work raises ends the program here: the main
// window's timer stops, the error is reported over the window, and the
// event loop, if it runs, ends with kFailureStatus. Returns whether work
// finished.
bool RunEndingOnError(void (*work)());

// The window MainWindow() made; none before its first call.
PictureWindow* MadeMainWindow();

// Gives up the picture the main window shows, if it has been made, so that
// a frame too large to be held beside it can be read; until it is given
// the next, the window shows its background.
void GiveUpShownPicture();

// Takes down the window MainWindow() made, which must go before the
// application it belongs to.
void CloseMainWindow();

} // namespace services
