#pragma once

#include <string>

class QWidget;

namespace services {

// Writes "tivrane: message" to standard error and shows the message in a
// modal dialog over parent. The caller ends the program afterwards.
void ReportFatalError(QWidget* parent, const std::string& message);

// Tests replace the dialog so that nothing waits for a user.
using ErrorDialog = void (*)(QWidget* parent, const std::string& message);
void SetErrorDialog(ErrorDialog dialog);

} // namespace services
