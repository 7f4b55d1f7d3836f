// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "animation/animation.h"
#include "app/program.h"
#include "window/main_window.h"

// Joins the main window and the animation through one program object; Run's result becomes the
// exit status.
int main(int argc, char* argv[])
{
    app::Program program(argc, argv, window::MainWindowDefinition);
    return program.Run(animation::StartUp);
}
