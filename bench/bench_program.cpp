// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Runs the built program in a folder of frames for a number of seconds and
// measures it from outside: CPU time per second of playing, peak and
// private resident memory, time from start to the first frame read, and
// the cadence of frame file opens. Usage: bench_program PROGRAM FOLDER SECONDS

#include <sys/inotify.h>
#include <sys/wait.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Start-up, the first frame and the window manager's mapping are over by
// then: CPU per second is the cost of playing, counted from there.
constexpr double kWarmUpSeconds = 2;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

long StatusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// CPU time of the process's threads so far, from the scheduler's own
// accounting in nanoseconds: the tick-sampled figures of /proc/PID/stat
// move in steps of 10 ms, too coarse for a program that needs a few ms a
// second.
double CpuSeconds(pid_t pid)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long runNs = 0;
        if (schedstat >> runNs)
            seconds += double(runNs) / 1e9;
    }
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    // A watch on the folder makes every open in it dearer, so CPU figures
    // are measured without one; the first frame and the tick's cadence
    // are seen only through it.
    const bool watching = !(argc == 5 && std::strcmp(argv[4], "--no-watch") == 0);
    if (argc != 4 && watching) {
        std::fprintf(stderr, "usage: bench_program PROGRAM FOLDER SECONDS [--no-watch]\n");
        return 2;
    }
    // It starts in the frame folder, so a relative path is made whole first.
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const char* folder = argv[2];
    const double duration = std::atof(argv[3]);
    if (duration <= kWarmUpSeconds) {
        std::fprintf(stderr, "bench_program: SECONDS must be over %.0f\n", kWarmUpSeconds);
        return 2;
    }

    const int watch = watching ? inotify_init1(IN_CLOEXEC) : -1;
    if (watching)
        inotify_add_watch(watch, folder, IN_OPEN);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder) != 0)
            _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    std::vector<double> opens;
    long peakAnonKb = 0;
    auto nextSample = start;
    double warmCpu = -1;
    double warmAt = 0;
    while (Seconds(Clock::now() - start) < duration) {
        if (warmCpu < 0 && Seconds(Clock::now() - start) >= kWarmUpSeconds) {
            warmCpu = CpuSeconds(pid);
            warmAt = Seconds(Clock::now() - start);
        }
        pollfd ready{watch, POLLIN, 0}; // a negative descriptor is only waited on
        if (poll(&ready, 1, 50) > 0) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = read(watch, buffer, sizeof buffer);
            const double at = Seconds(Clock::now() - start);
            for (ssize_t offset = 0; offset < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->len > 0 && std::string(event->name).rfind("Pic", 0) == 0)
                    opens.push_back(at);
                offset += sizeof(inotify_event) + event->len;
            }
        }
        if (Clock::now() >= nextSample) {
            peakAnonKb = std::max(peakAnonKb, StatusKb(pid, "RssAnon"));
            nextSample += std::chrono::milliseconds(250);
        }
    }
    // Figures from a program that could not start, or died, would read as
    // a very cheap one.
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        std::fprintf(stderr, "bench_program: %s ended before the run was over (%s %d)\n", program.c_str(),
                     WIFSIGNALED(status) ? "signal" : "status",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        return 1;
    }
    const double cpu = CpuSeconds(pid) - warmCpu;
    const double played = Seconds(Clock::now() - start) - warmAt;
    const long peakKb = StatusKb(pid, "VmHWM");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    if (!watching) {
        std::printf("cpu_ms_per_s=%.2f peak_rss_mb=%.1f peak_anon_mb=%.1f\n", cpu * 1000 / played, peakKb / 1024.0,
                    peakAnonKb / 1024.0);
        return 0;
    }
    const auto playedFrames = std::count_if(opens.begin(), opens.end(), [&](double at) { return at >= warmAt; });
    // The first open is start-up's; the tick's cadence is measured after it.
    std::vector<double> intervals;
    for (std::size_t i = 2; i < opens.size(); ++i)
        intervals.push_back((opens[i] - opens[i - 1]) * 1000);
    const double mean = intervals.empty() ? 0 : std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
    double variance = 0;
    for (double interval : intervals)
        variance += (interval - mean) * (interval - mean);
    const double deviation = intervals.empty() ? 0 : std::sqrt(variance / intervals.size());
    const double maximum = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    const double drift = opens.size() < 3 ? 0
                                          : (opens.back() - opens[1]) * 1000 - 80.0 * double(opens.size() - 2);

    std::printf("cpu_ms_per_s=%.2f cpu_ms_per_frame=%.3f peak_rss_mb=%.1f peak_anon_mb=%.1f first_frame_ms=%.1f "
                "ticks=%zu interval_mean_ms=%.2f interval_sd_ms=%.2f interval_max_ms=%.1f drift_ms=%.1f\n",
                cpu * 1000 / played, playedFrames > 0 ? cpu * 1000 / double(playedFrames) : 0, peakKb / 1024.0,
                peakAnonKb / 1024.0, opens.empty() ? -1 : opens.front() * 1000, intervals.size(), mean, deviation,
                maximum, drift);
    return 0;
}
