// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

// Descriptor 2 redirected to `to` while it lives.
class StandardErrorTo {
public:
    explicit StandardErrorTo(int to)
        : m_saved(::dup(STDERR_FILENO))
    {
        ::dup2(to, STDERR_FILENO);
    }
    ~StandardErrorTo()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StandardErrorTo(const StandardErrorTo&) = delete;
    StandardErrorTo& operator=(const StandardErrorTo&) = delete;

private:
    int m_saved;
};

// Somewhere for standard error to go that nobody reads, filled until it
// takes no more: a pipe, a pseudo-terminal (raw, so that bytes pass as
// they are) or a stream socket. Its writing end blocks, as a shell hands
// it over; its reading end is read only when a test asks.
class Unread {
public:
    enum Kind { Pipe, Terminal, Socket };

    explicit Unread(Kind kind)
    {
        int ends[2] = {-1, -1};
        if (kind == Pipe && ::pipe2(ends, O_CLOEXEC) == 0) {
            m_reading = ends[0];
            m_writing = ends[1];
        } else if (kind == Socket && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            m_reading = ends[0];
            m_writing = ends[1];
        } else if (kind == Terminal) {
            m_reading = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (m_reading >= 0 && ::grantpt(m_reading) == 0 && ::unlockpt(m_reading) == 0)
                m_writing = ::open(::ptsname(m_reading), O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios raw{};
            if (m_writing >= 0 && ::tcgetattr(m_writing, &raw) == 0) {
                ::cfmakeraw(&raw);
                ::tcsetattr(m_writing, TCSANOW, &raw);
            }
        }
        if (m_reading < 0 || m_writing < 0)
            return;
        // Both ends are ours alone, so they may wait or not as filling needs.
        ::fcntl(m_writing, F_SETFL, ::fcntl(m_writing, F_GETFL) | O_NONBLOCK);
        ::fcntl(m_reading, F_SETFL, ::fcntl(m_reading, F_GETFL) | O_NONBLOCK);
        // A terminal moves what it took on to its other end a moment
        // later, and makes room again: full is when no room comes.
        char block[4096]{};
        for (pollfd room{m_writing, POLLOUT, 0}; ::poll(&room, 1, 50) > 0;) {
            ssize_t written = 0;
            while ((written = ::write(m_writing, block, sizeof block)) > 0 || errno == EINTR)
                m_filled += std::max<ssize_t>(written, 0);
            m_full = errno == EAGAIN;
            if (!m_full)
                break;
        }
        ::fcntl(m_writing, F_SETFL, ::fcntl(m_writing, F_GETFL) & ~O_NONBLOCK);
    }
    ~Unread()
    {
        ::close(m_reading);
        ::close(m_writing);
    }
    Unread(const Unread&) = delete;
    Unread& operator=(const Unread&) = delete;

    // Whether it was made, and takes no more.
    bool full() const { return m_full; }
    // The bytes it took before it was full.
    qint64 filled() const { return m_filled; }
    int writingEnd() const { return m_writing; }

    // Up to `most` of the bytes that come to the reading end, until none
    // has come for a while.
    QByteArray read(std::size_t most = std::size_t(1) << 30)
    {
        QByteArray got;
        char block[4096];
        for (pollfd come{m_reading, POLLIN, 0}; std::size_t(got.size()) < most && ::poll(&come, 1, 50) > 0;) {
            const ssize_t count = ::read(m_reading, block, std::min(sizeof block, most - std::size_t(got.size())));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            got.append(block, count);
        }
        return got;
    }

private:
    int m_reading = -1;
    int m_writing = -1;
    bool m_full = false;
    qint64 m_filled = 0;
};
