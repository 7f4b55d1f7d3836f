// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "before_qt.h"

#include <QString>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fatal_error.h"

namespace services {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

std::string WhyNoWindow()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    // Qt's platform plugins say what failed, as in "could not connect to
    // display :1".
    for (const HeldMessage& message : heldMessages)
        if (message.category.starts_with("qt.qpa"))
            return message.text.toStdString();
    return "no windowing platform could be started";
}

// Qt's fatal message here says that no platform plugin could start and
// that reinstalling may help; the display is what is missing.
void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const std::string line = std::string(TIVRANE_NAME) + ": cannot open a window: " + WhyNoWindow() + "\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        std::_Exit(kFailureStatus);
    }
    heldMessages.push_back({type, context.category ? context.category : "", text});
}

void OpenStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0)
            // The lowest free descriptor: this one.
            ::open("/dev/null", O_RDWR);
}

} // namespace

void PrepareForQt()
{
    OpenStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    previousHandler = qInstallMessageHandler(HoldWhileStarting);
}

void QtStarted()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        Pass(message.type, context, message.text);
    }
    heldMessages.clear();
}

} // namespace services
