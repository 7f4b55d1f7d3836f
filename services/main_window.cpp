// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The program's only window, made on first use from the definition it was
// given, and the error route that ends the program over it.

#include "main_window.h"

#include <QApplication>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "fatal_error.h"

namespace services {

namespace {

// The definition as given, but for its timer's tick, which goes through
// the error route.
std::optional<WindowDefinition> mainWindowDefinition;
void (*tickAsDefined)() = nullptr;
std::unique_ptr<PictureWindow> mainWindow;

void TickEndingOnError()
{
    RunEndingOnError(tickAsDefined);
}

} // namespace

void DefineMainWindow(const WindowDefinition& definition)
{
    mainWindowDefinition = definition;
    tickAsDefined = definition.timer.onTick;
    mainWindowDefinition->timer.onTick = TickEndingOnError;
}

bool RunEndingOnError(void (*work)())
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        if (mainWindow)
            mainWindow->stopTimer();
        QWidget* const parent = mainWindow ? &mainWindow->widget() : nullptr;
        ReportFatalError(parent, parent ? parent->accessibleDescription() : QString(), error.what());
        QApplication::exit(kFailureStatus);
        return false;
    }
}

Window& MainWindow()
{
    if (!mainWindow) {
        if (!mainWindowDefinition)
            throw std::logic_error("the main window was used before it was defined");
        mainWindow = std::make_unique<PictureWindow>(*mainWindowDefinition);
    }
    return *mainWindow;
}

PictureWindow* MadeMainWindow()
{
    return mainWindow.get();
}

void GiveUpShownPicture()
{
    if (mainWindow)
        mainWindow->SetPicture(nullptr);
}

void CloseMainWindow()
{
    mainWindow.reset();
}

} // namespace services
