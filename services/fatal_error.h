// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

class QWidget;

namespace services {

// The exit status of a program that ended on an error.
inline constexpr int kFailureStatus = 1;

// Runs work, our code called from Qt's. Qt does not let an exception cross
// its event loop, so an error work raises ends the program here: the
// window's timer stops, the error is reported over the window, and the
// event loop, if it runs, ends with kFailureStatus. Returns whether work
// finished.
bool RunEndingOnError(void (*work)());

// Writes "tivrane: message" to standard error and shows the message in a
// modal dialog over parent.
void ReportFatalError(QWidget* parent, const std::string& message);

// Tests replace the dialog so that nothing waits for a user; nullptr
// brings the real one back.
using ErrorDialog = void (*)(QWidget* parent, const std::string& message);
void SetErrorDialog(ErrorDialog dialog);

} // namespace services
