// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>

namespace services {

// The Qt application. It owns the program's only window, which
// MainWindow() makes from window::MainWindowDefinition on its first call,
// and the error route that ends the program over that window.
class Program {
public:
    Program(int& argc, char** argv);
    // The window goes before the application it belongs to.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs startUp once, then the event loop until the window is closed.
    // Returns the program's exit status.
    int Run(void (*startUp)());

private:
    // Made before the application: the process readied for Qt.
    struct BeforeQt {
        BeforeQt();
    } m_beforeQt;
    QApplication m_application;
};

} // namespace services
