// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

namespace animation {

inline constexpr const char* kFirstFrameName = "Pic1001.bmp";

// Primes the counters, opens the main window and shows the first frame.
void StartUp();

} // namespace animation
