// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include "services/window_definition.h"

namespace window {

// The program's only window.
extern const services::WindowDefinition MainWindow;

} // namespace window
