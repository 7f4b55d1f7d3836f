// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

class QMessageBox;
class QString;
class QWidget;

namespace app {

// The exit status of a program that ended on an error.
inline constexpr int kFailureStatus = 1;

// Writes "tivrane: message" to standard error as one line, and shows the
// message in a modal dialog over parent, if any, with the help sentence
// below it, where a screen can show one.
void ReportFatalError(QWidget* parent, const QString& help, const std::string& message);

// "tivrane: message" and a newline, with every character a terminal could
// act on, and every byte that is no UTF-8, written as a C string would
// write it, so that the report is one line whatever a name holds.
std::string ReportLine(std::string_view message);

// Text and a newline, escaped as ReportLine escapes it.
std::string EscapedLine(std::string_view text);

// How long the report may wait for standard error in all.
inline constexpr std::chrono::milliseconds kReportWriteTimeout{1000};

// Writes text to standard error as far as it goes within `wait`, without
// blocking on any kind of standard error: a pipe or a terminal that nobody
// reads must not hold the program. Returns whether all of it went.
bool WriteToStandardError(std::string_view text, std::chrono::milliseconds wait = kReportWriteTimeout);

// The error dialog, with the title of the window it stands over and the
// help sentence below the message. Plain text only: names in a message
// are never markup.
std::unique_ptr<QMessageBox> ErrorBox(QWidget* parent, const QString& help, const std::string& message);

// Tests replace the dialog so that nothing waits for a user; nullptr
// brings the real one back.
using ErrorDialog = void (*)(QWidget* parent, const QString& help, const std::string& message);
void SetErrorDialog(ErrorDialog dialog);

} // namespace app
