// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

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

// The floor for reading a frame: open the file, read its bytes, close it
// and copy them once, as any decoder must at least.
inline void ReadAndCopy(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    std::vector<char> copy(static_cast<std::size_t>(bytes.size()));
    std::memcpy(copy.data(), bytes.constData(), copy.size());
}

} // namespace timing
