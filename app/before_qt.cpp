// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "before_qt.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "fatal_error.h"
#include "services/translated.h"

namespace app {

using services::Translated;

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

// Qt's own messages go to standard error as ours do, escaped, a line each
// and in one write, but never wait for room there, and are few: a frame
// that makes Qt's readers warn on every tick must not flood a terminal.
constexpr int kMostQtMessagesASecond = 10;

void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousHandler) {
        previousHandler(type, context, text);
        return;
    }
    // Qt logs on whatever thread a message arises on (its X connection's
    // reader has one of its own), so the counts are shared under a lock.
    static std::recursive_mutex countsLock;
    static auto windowStart = std::chrono::steady_clock::now();
    static int inWindow = 0, leftOut = 0;
    const std::lock_guard lock(countsLock);
    const auto now = std::chrono::steady_clock::now();
    if (now - windowStart >= std::chrono::seconds(1)) {
        // In brackets, so that no script takes it for the report; where
        // it finds no room, the count goes on.
        if (leftOut > 0
            && WriteToStandardError(EscapedLine("[" + Translated("BeforeQt", "%1 more messages from Qt left out")
                                                              .With({std::to_string(leftOut)}) + "]"),
                                    std::chrono::milliseconds(0)))
            leftOut = 0;
        windowStart = now;
        inWindow = 0;
    }
    // What finds no room is left out as well.
    if (++inWindow > kMostQtMessagesASecond
        || !WriteToStandardError(EscapedLine(qFormatLogMessage(type, context, text).toStdString()),
                                 std::chrono::milliseconds(0)))
        ++leftOut;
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
    for (const HeldMessage& message : heldMessages) {
        if (!message.category.starts_with("qt.qpa"))
            continue;
        // Debian ships Qt's Wayland support in a package of its own.
        if (message.text.contains(QStringLiteral("platform plugin \"wayland\"")))
            return "Qt's Wayland support is not installed (Debian's qt6-wayland)";
        return message.text.toStdString();
    }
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
// or for work it handed to a thread: say so, and end. Where the display
// goes away, Qt says so in its own words and ends: say it in ours.
void WatchWhilePlaying(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith("QThread::start: "))
        EndAtOnce(Translated("BeforeQt", "cannot start: %1").With({text.toStdString()}));
    if (text.startsWith("The X11 connection broke") || text.startsWith("The Wayland connection"))
        EndAtOnce(Translated("BeforeQt", "lost the connection to the display"));
    Pass(type, context, text);
}

// Empty and relative entries name the current folder, the frames', in
// which no library's search for a helper program may find one.
void DropRelativeSearchPaths()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return;
    std::string kept;
    std::string_view entries(path);
    while (true) {
        const std::size_t end = entries.find(':');
        const std::string_view entry = entries.substr(0, end);
        if (entry.starts_with('/')) {
            if (!kept.empty())
                kept += ':';
            kept.append(entry);
        }
        if (end == std::string_view::npos)
            break;
        entries.remove_prefix(end + 1);
    }
    // An empty PATH would name the current folder again: the system's own.
    if (kept.empty()) {
        kept.resize(::confstr(_CS_PATH, nullptr, 0));
        ::confstr(_CS_PATH, kept.data(), kept.size());
        kept.resize(std::strlen(kept.c_str()));
    }
    ::setenv("PATH", kept.c_str(), 1);
}

// A list of preferences names a few languages; Qt's look-up over it is
// quadratic in its entries, so 30,000 of them held the start for seconds.
// The first distinct ones keep their order, so the first that has a
// translation still wins.
void KeepFewLanguages()
{
    const char* languages = std::getenv("LANGUAGE");
    if (!languages)
        return;
    std::vector<std::string_view> kept;
    std::string_view entries(languages);
    while (kept.size() < kMostLanguages && !entries.empty()) {
        const std::size_t end = entries.find(':');
        const std::string_view entry = entries.substr(0, end);
        if (!entry.empty() && std::find(kept.begin(), kept.end(), entry) == kept.end())
            kept.push_back(entry);
        entries.remove_prefix(end == std::string_view::npos ? entries.size() : end + 1);
    }
    std::string list;
    for (const std::string_view entry : kept) {
        if (!list.empty())
            list += ':';
        list.append(entry);
    }
    ::setenv("LANGUAGE", list.c_str(), 1);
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
    DropRelativeSearchPaths();
    KeepFewLanguages();
    std::signal(SIGPIPE, SIG_IGN);
    if (!RaiseToAtLeast(RLIMIT_NOFILE, kLeastOpenFiles))
        EndAtOnce("cannot start: the limit on open files is below the " + std::to_string(kLeastOpenFiles)
                           + " it needs");
    if (!RaiseToAtLeast(RLIMIT_STACK, kLeastStackBytes))
        EndAtOnce("cannot start: the stack limit is below the " + std::to_string(kLeastStackBytes / 1024)
                  + " KiB it needs");
    // Whoever handled messages before us keeps them, unless it is Qt's
    // own handler, which waits for standard error, or ours, left by an
    // earlier start in this process. Qt names its own only once none is set.
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    const QtMessageHandler qtsOwn = qInstallMessageHandler(HoldWhileStarting);
    if (before != HoldWhileStarting && before != WatchWhilePlaying)
        previousHandler = before == qtsOwn ? nullptr : before;
}

void QtStarted()
{
    qInstallMessageHandler(WatchWhilePlaying);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        WatchWhilePlaying(message.type, context, message.text);
    }
    heldMessages.clear();
}

} // namespace app
