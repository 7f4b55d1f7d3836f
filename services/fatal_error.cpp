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

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace services {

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

void WriteToStandardError(std::string_view text, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!text.empty()) {
        const auto left = std::max(
            0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        // The descriptor is shared with whoever started us, so it stays
        // blocking: wait until it takes bytes, then give it no more than a
        // pipe takes without blocking once it has room. Past the deadline,
        // only room there is already.
        pollfd ready{STDERR_FILENO, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR && left > 0ms)
            continue;
        if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return;
        const std::size_t chunk = std::min<std::size_t>(text.size(), PIPE_BUF);
        ssize_t written = ::send(STDERR_FILENO, text.data(), chunk, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0 && errno == ENOTSOCK)
            written = ::write(STDERR_FILENO, text.data(), chunk);
        if (written < 0 && (errno == EINTR || errno == EAGAIN) && left > 0ms)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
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

} // namespace services
