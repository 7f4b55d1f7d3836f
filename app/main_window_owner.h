// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

#include "services/picture_window.h"
#include "services/window_definition.h"

namespace app {

// Owns the program's only window, made on first use from its definition,
// and the error route that ends the program over it. The services'
// MainWindow() and GiveUpShownPicture(), which the animation and the frame
// reader call with no handle to pass, reach the owner that lives, so there
// is one at a time. Qt's thread only, as the window is.
class MainWindowOwner {
public:
    // The definition's timer ticks run through RunEndingOnError.
    explicit MainWindowOwner(const services::WindowDefinition& definition);
    // Takes the window down; it must go before the application.
    ~MainWindowOwner();
    MainWindowOwner(const MainWindowOwner&) = delete;
    MainWindowOwner& operator=(const MainWindowOwner&) = delete;

    // The window, made hidden on the first call.
    services::PictureWindow& Window();
    // The window's widget, where the window has been made.
    QWidget* MadeWidget() { return m_window ? &m_window->widget() : nullptr; }

    // Gives up the picture the window shows, if it has been made; until it
    // is given the next, the window shows its background.
    void GiveUpShownPicture();

    // Runs work, our code called from Qt's. Qt does not let an exception
    // cross its event loop, so an error work raises ends the program here:
    // the window's timer stops, the error is reported over the window, and
    // the event loop, if it runs, ends with kFailureStatus. Returns whether
    // work finished.
    bool RunEndingOnError(void (*work)());

private:
    static void TickEndingOnError();

    // The definition as given, but for its timer's tick, which goes
    // through the error route.
    services::WindowDefinition m_definition;
    void (*m_tickAsDefined)();
    std::unique_ptr<services::PictureWindow> m_window;
};

} // namespace app
