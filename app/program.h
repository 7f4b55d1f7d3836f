// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>

#include "main_window_owner.h"
#include "services/window_definition.h"

namespace app {

// The Qt application: it runs the start-up and the event loop through the
// error route, and closes the program's only window before it goes.
class Program {
public:
    // The main window is made from a copy of mainWindow.
    Program(int& argc, char** argv, const services::WindowDefinition& mainWindow);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs startUp once, then the event loop until the window is closed.
    // Returns the program's exit status.
    int Run(void (*startUp)());

private:
    // Made before the application, as members are made in the order they
    // stand: the process readied for Qt.
    struct BeforeQt {
        BeforeQt();
    } m_beforeQt;
    QApplication m_application;
    // After the application, so that the window goes before it.
    MainWindowOwner m_mainWindow;
};

} // namespace app
