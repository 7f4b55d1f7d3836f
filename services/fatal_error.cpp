#include "fatal_error.h"

#include <QMessageBox>
#include <QString>

#include <iostream>

namespace services {

namespace {

constexpr const char* kProgramName = "tivrane";
constexpr const char* kDialogTitle = "Tivrane";

void ShowMessageBox(QWidget* parent, const std::string& message)
{
    QMessageBox::critical(parent, kDialogTitle, QString::fromStdString(message));
}

ErrorDialog errorDialog = ShowMessageBox;

} // namespace

void ReportFatalError(QWidget* parent, const std::string& message)
{
    std::cerr << kProgramName << ": " << message << std::endl;
    errorDialog(parent, message);
}

void SetErrorDialog(ErrorDialog dialog)
{
    errorDialog = dialog;
}

} // namespace services
