// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "fatal_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <iostream>

#include "picture_window.h"

namespace services {

namespace {

// The dialog bears the title of the window it stands over, and says what
// that window looks for.
void ShowMessageBox(QWidget* parent, const std::string& message)
{
    const auto* window = dynamic_cast<PictureWindow*>(parent);
    QMessageBox box(QMessageBox::Critical, parent ? parent->windowTitle() : QApplication::applicationName(),
                    QString::fromStdString(message), QMessageBox::Ok, parent);
    if (window)
        box.setInformativeText(window->errorHelp());
    box.exec();
}

ErrorDialog errorDialog = ShowMessageBox;

// The program's window, if it has been made yet.
PictureWindow* MadeWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<PictureWindow*>(widget))
            return window;
    return nullptr;
}

} // namespace

bool RunEndingOnError(void (*work)())
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        PictureWindow* const window = MadeWindow();
        if (window)
            window->stopTimer();
        ReportFatalError(window, error.what());
        QApplication::exit(kFailureStatus);
        return false;
    }
}

void ReportFatalError(QWidget* parent, const std::string& message)
{
    std::cerr << TIVRANE_NAME << ": " << message << std::endl;
    errorDialog(parent, message);
}

void SetErrorDialog(ErrorDialog dialog)
{
    errorDialog = dialog ? dialog : ShowMessageBox;
}

} // namespace services
