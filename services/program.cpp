// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "program.h"

#include <QIcon>

#include <exception>
#include <memory>

#include "before_qt.h"
#include "fatal_error.h"
#include "picture_window.h"
#include "window/main_window.h"

namespace services {

namespace {

// The program's only window, once made.
std::unique_ptr<PictureWindow> mainWindow;

} // namespace

Window& MainWindow()
{
    if (!mainWindow)
        mainWindow = std::make_unique<PictureWindow>(window::MainWindowDefinition);
    return *mainWindow;
}

bool RunEndingOnError(void (*work)())
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        if (mainWindow)
            mainWindow->stopTimer();
        ReportFatalError(mainWindow.get(), error.what());
        QApplication::exit(kFailureStatus);
        return false;
    }
}

Program::BeforeQt::BeforeQt()
{
    PrepareForQt();
}

Program::Program(int& argc, char** argv)
    : m_application(argc, argv)
{
    QtStarted();
    QApplication::setApplicationName(TIVRANE_NAME);
    QApplication::setApplicationVersion(TIVRANE_VERSION);
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(TIVRANE_NAME);
    QApplication::setWindowIcon(QIcon(":/tivrane.svg"));
}

Program::~Program()
{
    mainWindow.reset();
}

int Program::Run(void (*startUp)())
{
    if (!RunEndingOnError(startUp))
        return kFailureStatus;
    return QApplication::exec();
}

} // namespace services
