// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "services.h"

namespace services {

namespace {
// Passes MainWindow and OpenPicture on to the object last given to Install, which must come first
// and outlive those calls.
Services* installed = nullptr;
}

void Install(Services& services)
{
    installed = &services;
}

Window& MainWindow()
{
    return installed->MainWindow();
}

Picture OpenPicture(const std::string& fileName)
{
    return installed->OpenPicture(fileName);
}

} // namespace services
