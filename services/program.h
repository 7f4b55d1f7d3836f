// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>

#include <memory>

#include "picture_window.h"
#include "services.h"
#include "window_definition.h"

namespace services {

// The Qt application and the program's only window, installed as the
// services the animation calls.
class Program : public Services {
public:
    Program(int& argc, char** argv, const WindowDefinition& mainWindow);

    // Runs startUp once, then the event loop until the window is closed.
    // Returns the program's exit status.
    int Run(void (*startUp)());

    // The window, made from its definition on the first call: hidden, with
    // its timer running.
    Window& MainWindow() override;
    Picture OpenPicture(const std::string& fileName) override;

    // The window, if it has been made yet.
    PictureWindow* mainWindow() const { return m_mainWindow.get(); }

private:
    // Made before the application: the process readied for Qt.
    struct BeforeQt {
        BeforeQt();
    } m_beforeQt;
    QApplication m_application;
    const WindowDefinition& m_definition;
    std::unique_ptr<PictureWindow> m_mainWindow;
};

} // namespace services
