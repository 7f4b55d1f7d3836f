// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>

#include "services/window_definition.h"

namespace services {

// The Qt application: it runs the start-up and the event loop through the
// error route, and closes the program's only window before it goes.
class Program {
public:
    // The main window is made from mainWindow, which must outlive the
    // program.
    Program(int& argc, char** argv, const WindowDefinition& mainWindow);
    // The window goes before the application it belongs to.
    ~Program();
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
};

} // namespace services
