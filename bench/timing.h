// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace timing {

// Runs work(i) for i in 0..runs-1 and gives each run's time in
// milliseconds, sorted, so that any percentile is one index away.
inline std::vector<double> SortedTimesMs(int runs, const std::function<void(int)>& work)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The floor for reading a frame, as a program that must read every frame
// from disk cannot go below: open the file, learn its size, read it whole
// into a buffer kept from one frame to the next, close it. The buffer is
// page-aligned: the kernel copies several times slower into a destination
// a few bytes off the source's place in a cache line.
class ReadFloor {
public:
    void read(const char* path)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && static_cast<std::size_t>(status.st_size) > m_size) {
            std::free(m_buffer);
            m_size = (static_cast<std::size_t>(status.st_size) + kPage - 1) / kPage * kPage;
            m_buffer = std::aligned_alloc(kPage, m_size);
        }
        if (m_buffer)
            for (std::size_t got = 0; got < static_cast<std::size_t>(status.st_size);) {
                const ssize_t now = ::read(fd, static_cast<char*>(m_buffer) + got, m_size - got);
                if (now <= 0)
                    break;
                got += static_cast<std::size_t>(now);
            }
        ::close(fd);
    }
    ~ReadFloor() { std::free(m_buffer); }

private:
    static constexpr std::size_t kPage = 4096;
    void* m_buffer = nullptr;
    std::size_t m_size = 0;
};

} // namespace timing
