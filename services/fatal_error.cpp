#include "fatal_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <iostream>

#include "picture_window.h"

namespace services {

namespace {

// The dialog bears the title of the window it stands over.
void ShowMessageBox(QWidget* parent, const std::string& message)
{
    const QString title = parent ? parent->windowTitle() : QApplication::applicationName();
    QMessageBox::critical(parent, title, QString::fromStdString(message));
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
    errorDialog = dialog;
}

} // namespace services
