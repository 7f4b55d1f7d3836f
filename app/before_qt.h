// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

namespace app {

// A user's list of languages in LANGUAGE keeps this many distinct entries.
inline constexpr std::size_t kMostLanguages = 16;

// Readies the process before Qt starts: descriptors 0, 1 and 2 open (on
// /dev/null where they were closed, so that no connection Qt opens can
// take their place), PATH without empty or relative entries (so that no
// program is looked for in the frames' folder), LANGUAGE cut to its
// first kMostLanguages distinct entries, SIGPIPE ignored (a report to a
// closed pipe must not end the program before its dialog), soft limits on
// open files and on the stack raised to what Qt needs where the hard ones
// allow, and Qt's messages held. Where the hard limits are too low, or Qt then finds no
// display to open a window on, the program ends with one line,
// "tivrane: cannot start: REASON" or "tivrane: cannot open a window:
// REASON", and kFailureStatus.
void PrepareForQt();

// Qt has started: its held messages go out, and so do later ones, on
// standard error without waiting for room there, at most ten a second.
// Should it ever fail to start a thread of its own, the program ends as
// above; should it lose the display, with "tivrane: lost the connection
// to the display".
void QtStarted();

} // namespace app
