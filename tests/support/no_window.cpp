// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The shell's part of the services, for what reads frames with no window:
// there is none to use, and no picture on show to give up.

#include <stdexcept>

#include "services/services.h"

namespace services {

Window& MainWindow()
{
    throw std::logic_error("there is no window here");
}

void GiveUpShownPicture() {}

} // namespace services
