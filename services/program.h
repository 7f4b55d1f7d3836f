#pragma once

#include <QApplication>

#include "defined_window.h"
#include "services.h"
#include "window_definition.h"

namespace services {

// The Qt application with the program's only window, installed as the
// services the animation calls.
class Program : public Services {
public:
    Program(int& argc, char** argv, const WindowDefinition& mainWindow);

    // Runs startUp once, then the event loop until the window is closed.
    // Returns the program's exit status.
    int Run(void (*startUp)());

    Window& MainWindow() override;
    Picture OpenPicture(const std::string& fileName) override;

private:
    QApplication m_application;
    DefinedWindow m_mainWindow;
};

} // namespace services
