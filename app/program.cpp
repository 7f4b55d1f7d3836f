// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "program.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "after_first_paint.h"
#include "before_qt.h"
#include "fatal_error.h"
#include "services/screen_colours.h"
#include "translations.h"

namespace app {

namespace {

// The icon's PNGs, read by Qt's own PNG reader alone: asked to guess the
// format, from a file's name or its bytes, Qt's reader would load every
// image plugin, SVG's among them, before the first frame.
QIcon WindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QFile file(QString(":/icons/tivrane-%1.png").arg(size));
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

Program::BeforeQt::BeforeQt()
{
    PrepareForQt();
}

Program::Program(int& argc, char** argv, const services::WindowDefinition& mainWindow)
    : m_application(argc, argv), m_mainWindow(mainWindow)
{
    QtStarted();
    QApplication::setApplicationName(TIVRANE_NAME);
    QApplication::setApplicationVersion(TIVRANE_VERSION);
    InstallTranslations();
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(TIVRANE_NAME);
    services::WatchScreenColours();
}

int Program::Run(void (*startUp)())
{
    if (!m_mainWindow.RunEndingOnError(startUp))
        return kFailureStatus;
    // Once the first frame is on screen, which does not need it: reading
    // the icon's PNGs has Qt look through its image plugins first, and the
    // window manager, given the icon with the window, reads it before it
    // maps the window.
    RunAfterFirstPaint(m_mainWindow.MadeWidget(), [] { QApplication::setWindowIcon(WindowIcon()); });
    return QApplication::exec();
}

} // namespace app
