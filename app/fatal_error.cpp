// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "fatal_error.h"

#include <QApplication>
#include <QChar>
#include <QLabel>
#include <QMessageBox>
#include <QString>

#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

using namespace std::chrono_literals;

// Platforms that run without a screen: a dialog there would wait for a
// user who can never see it.
bool AScreenCanShowADialog()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void ShowMessageBox(QWidget* parent, const QString& help, const std::string& message)
{
    if (AScreenCanShowADialog())
        ErrorBox(parent, help, message)->exec();
}

ErrorDialog errorDialog = ShowMessageBox;

// The length of the UTF-8 sequence at text[i] and its code point, or 0
// where the bytes there are no UTF-8 (overlong, surrogate, past U+10FFFF,
// cut short).
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t& codePoint)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(i);
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || i + length > text.size())
        return 0;
    codePoint = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        codePoint = codePoint << 6 | (byte(i + k) & 0x3f);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kShortest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

// Printable, and no line or paragraph separator that would end the line.
bool Shows(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return QChar::isPrint(codePoint) && category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

std::string Escaped(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escapeByte = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0f];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7f)
                    escapeByte(byte);
                else
                    out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, i, codePoint);
        if (length > 0 && Shows(codePoint)) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k)
            escapeByte(static_cast<unsigned char>(text[i + k]));
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

// Standard error, to be written without waiting. Its descriptor is shared
// with whoever started the program, and so are its file status flags:
// O_NONBLOCK set there would leave the shell's terminal non-blocking too.
// A blocking descriptor can block even where poll says it is writable (a
// terminal with room for a few bytes, a pipe another writer fills first),
// and how much room there is cannot be asked reliably, so a pipe or a
// terminal is opened again, as a description of our own that never blocks. A socket cannot be opened again, and takes
// MSG_DONTWAIT on each send instead. A file or a disk is written through
// the descriptor as it stands: neither waits for a reader, and a
// description of our own would write from the file's start. Another
// user's pipe (as under sudo -u) cannot be opened again: it is written
// only where poll finds room, a pipe's room for PIPE_BUF bytes at least.
// Another user's terminal cannot either, and is not written at all.
class NonBlockingStandardError {
public:
    NonBlockingStandardError()
    {
        struct stat status {};
        if (::fstat(STDERR_FILENO, &status) != 0)
            return;
        m_file = {status.st_dev, status.st_ino};
        m_isSocket = S_ISSOCK(status.st_mode);
        if (m_isSocket || S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) {
            m_fd = STDERR_FILENO;
            return;
        }
        m_fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        m_ours = m_fd >= 0;
        if (!m_ours && errno == EACCES && S_ISFIFO(status.st_mode)) {
            m_fd = STDERR_FILENO;
            m_onlyWhereRoom = true;
        }
    }
    ~NonBlockingStandardError()
    {
        if (m_ours)
            ::close(m_fd);
    }
    NonBlockingStandardError(const NonBlockingStandardError&) = delete;
    NonBlockingStandardError& operator=(const NonBlockingStandardError&) = delete;

    // -1 where there is nowhere to write.
    int fd() const { return m_fd; }
    bool isSocket() const { return m_isSocket; }
    // Whether a write may block, unless poll has found room first.
    bool onlyWhereRoom() const { return m_onlyWhereRoom; }
    // Which pipe, terminal, socket or file it is.
    std::pair<dev_t, ino_t> file() const { return m_file; }

private:
    int m_fd = -1;
    std::pair<dev_t, ino_t> m_file{};
    bool m_ours = false;
    bool m_isSocket = false;
    bool m_onlyWhereRoom = false;
};

// Waits until fd takes bytes, no later than the deadline; past it, only
// room there is already counts.
bool Room(int fd, std::chrono::steady_clock::time_point deadline)
{
    while (true) {
        const auto left = std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now()));
        pollfd room{fd, POLLOUT, 0};
        const int polled = ::poll(&room, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR && left > 0ms)
            continue;
        return polled > 0 && !(room.revents & (POLLERR | POLLHUP | POLLNVAL));
    }
}

} // namespace

void ReportFatalError(QWidget* parent, const QString& help, const std::string& message)
{
    WriteToStandardError(ReportLine(message));
    errorDialog(parent, help, Escaped(message));
}

std::string ReportLine(std::string_view message)
{
    return std::string(TIVRANE_NAME) + ": " + EscapedLine(message);
}

std::string EscapedLine(std::string_view text)
{
    return Escaped(text) + "\n";
}

bool WriteToStandardError(std::string_view text, std::chrono::milliseconds wait)
{
    // A line cut short here before is ended first, so that this one
    // starts a line of its own.
    static std::mutex cutShortLock;
    static std::pair<dev_t, ino_t> cutShortAt{};
    const NonBlockingStandardError to;
    std::string ended;
    if (!text.empty() && to.fd() >= 0) {
        const std::lock_guard lock(cutShortLock);
        if (cutShortAt == to.file()) {
            ended = "\n";
            ended += text;
            text = ended;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char last = 0;
    while (!text.empty() && to.fd() >= 0) {
        // A pipe takes up to PIPE_BUF bytes whole or not at all, so a line
        // of that length never has another's bytes in it.
        const std::size_t chunk = std::min<std::size_t>(text.size(), PIPE_BUF);
        if (to.onlyWhereRoom() && !Room(to.fd(), deadline))
            break;
        const ssize_t written = to.isSocket() ? ::send(to.fd(), text.data(), chunk, MSG_DONTWAIT | MSG_NOSIGNAL)
                                              : ::write(to.fd(), text.data(), chunk);
        if (written > 0) {
            last = text[static_cast<std::size_t>(written) - 1];
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || errno != EAGAIN)
            break;
        if (!Room(to.fd(), deadline))
            break;
    }
    if (last != 0) {
        const std::lock_guard lock(cutShortLock);
        cutShortAt = last == '\n' ? std::pair<dev_t, ino_t>{} : to.file();
    }
    return text.empty();
}

std::unique_ptr<QMessageBox> ErrorBox(QWidget* parent, const QString& help, const std::string& message)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical,
                                             parent ? parent->windowTitle() : QApplication::applicationName(),
                                             QString::fromStdString(message), QMessageBox::Ok, parent);
    box->setInformativeText(help);
    // setTextFormat reaches only the message's own label; every label,
    // the informative one too, must take its text as it stands.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return box;
}

void SetErrorDialog(ErrorDialog dialog)
{
    errorDialog = dialog ? dialog : ShowMessageBox;
}

} // namespace app
