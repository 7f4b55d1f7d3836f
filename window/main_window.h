#pragma once

#include "services/window_definition.h"

namespace window {

// The program's only window.
extern const services::WindowDefinition MainWindow;

} // namespace window
