// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include "services/window_definition.h"

namespace window {

// The stored definition of the program's only window, MainWindow, which
// services::MainWindow() makes on its first call.
extern const services::WindowDefinition MainWindowDefinition;

} // namespace window
