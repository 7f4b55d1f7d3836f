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
#include <sys/resource.h>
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

// What Qt, the window and one frame need open at once was 8 descriptors
// when measured; GLib aborts the program where it finds too few.
constexpr rlim_t kLeastOpenFiles = 16;
// Fontconfig reads its configuration on the main thread's stack, the first
// time the error dialog lays out text or Qt shuts down, and needed 64 to
// 128 KiB when measured; Qt crashes where it finds too little.
constexpr rlim_t kLeastStackBytes = 256 * 1024;

[[noreturn]] void EndAtOnce(const std::string& message)
{
    WriteToStandardError(ReportLine(message));
    std::_Exit(kFailureStatus);
}

// Raises a soft limit below `least` as far as its hard limit allows.
// Returns whether the limit reaches `least` then.
bool RaiseToAtLeast(int resource, rlim_t least)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= least)
        return true;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? least : std::min(least, limit.rlim_max);
    ::setrlimit(resource, &limit);
    return limit.rlim_cur >= least;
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
    if (type == QtFatalMsg)
        EndAtOnce("cannot open a window: " + WhyNoWindow());
    heldMessages.push_back({type, context.category ? context.category : "", text});
}

// Without the threads it starts, Qt waits for ever for a window to map,
// or for work it handed to a thread: say so, and end.
void WatchForThreadFailure(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith("QThread::start: "))
        EndAtOnce("cannot start: " + text.toStdString());
    Pass(type, context, text);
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
    if (!RaiseToAtLeast(RLIMIT_NOFILE, kLeastOpenFiles))
        EndAtOnce("cannot start: the limit on open files is below the " + std::to_string(kLeastOpenFiles)
                           + " it needs");
    if (!RaiseToAtLeast(RLIMIT_STACK, kLeastStackBytes))
        EndAtOnce("cannot start: the stack limit is below the " + std::to_string(kLeastStackBytes / 1024)
                  + " KiB it needs");
    const QtMessageHandler before = qInstallMessageHandler(HoldWhileStarting);
    // Ours only where an earlier start in this process left it.
    if (before != HoldWhileStarting && before != WatchForThreadFailure)
        previousHandler = before;
}

void QtStarted()
{
    qInstallMessageHandler(WatchForThreadFailure);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        WatchForThreadFailure(message.type, context, message.text);
    }
    heldMessages.clear();
}

} // namespace services
