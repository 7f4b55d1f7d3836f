// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The program's only window, made on first use from the definition it was
// given.

#include "main_window.h"

#include <memory>
#include <stdexcept>

namespace services {

namespace {

const WindowDefinition* mainWindowDefinition = nullptr;
std::unique_ptr<PictureWindow> mainWindow;

} // namespace

void DefineMainWindow(const WindowDefinition& definition)
{
    mainWindowDefinition = &definition;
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

void CloseMainWindow()
{
    mainWindow.reset();
}

} // namespace services
