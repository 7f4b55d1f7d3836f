// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "program.h"

#include <QIcon>

#include "before_qt.h"
#include "fatal_error.h"
#include "main_window.h"
#include "screen_colours.h"

namespace services {

Program::BeforeQt::BeforeQt()
{
    PrepareForQt();
}

Program::Program(int& argc, char** argv, const WindowDefinition& mainWindow)
    : m_application(argc, argv)
{
    DefineMainWindow(mainWindow);
    QtStarted();
    QApplication::setApplicationName(TIVRANE_NAME);
    QApplication::setApplicationVersion(TIVRANE_VERSION);
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(TIVRANE_NAME);
    QApplication::setWindowIcon(QIcon(":/tivrane.svg"));
    WatchScreenColours();
}

Program::~Program()
{
    CloseMainWindow();
}

int Program::Run(void (*startUp)())
{
    if (!RunEndingOnError(startUp))
        return kFailureStatus;
    return QApplication::exec();
}

} // namespace services
