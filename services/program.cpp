// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "program.h"

#include <QIcon>

#include "before_qt.h"
#include "fatal_error.h"
#include "picture_file.h"

namespace services {

Program::BeforeQt::BeforeQt()
{
    PrepareForQt();
}

Program::Program(int& argc, char** argv, const WindowDefinition& mainWindow)
    : m_application(argc, argv)
    , m_definition(mainWindow)
{
    QtStarted();
    QApplication::setApplicationName(TIVRANE_NAME);
    QApplication::setApplicationVersion(TIVRANE_VERSION);
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(TIVRANE_NAME);
    QApplication::setWindowIcon(QIcon(":/tivrane.svg"));
    Install(*this);
}

int Program::Run(void (*startUp)())
{
    if (!RunEndingOnError(startUp))
        return kFailureStatus;
    return QApplication::exec();
}

Window& Program::MainWindow()
{
    if (!m_mainWindow)
        m_mainWindow = std::make_unique<PictureWindow>(m_definition);
    return *m_mainWindow;
}

Picture Program::OpenPicture(const std::string& fileName)
{
    return ReadPicture(fileName);
}

} // namespace services
