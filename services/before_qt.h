// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

namespace services {

// Readies the process before Qt starts: descriptors 0, 1 and 2 open (on
// /dev/null where they were closed, so that no connection Qt opens can
// take their place), SIGPIPE ignored (a report to a closed pipe must not
// end the program before its dialog), and Qt's messages held. Should Qt
// then find no display to open a window on, the program ends with one
// line, "tivrane: cannot open a window: REASON", and kFailureStatus.
void PrepareForQt();

// Qt has started: its held messages go out as usual, and so do later ones.
void QtStarted();

} // namespace services
