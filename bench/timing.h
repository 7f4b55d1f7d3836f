#pragma once

#include <algorithm>
#include <chrono>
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

} // namespace timing
