// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Runs the built program in a folder of frames for a number of seconds and
// measures it from outside: CPU time per second of playing, peak and
// private resident memory, time from start to the first frame read, and
// the cadence of frame file opens. Usage: bench_program PROGRAM FOLDER SECONDS
//
// bench_program --on-screen FOLDER PROGRAM [ARG...] measures instead the
// time from exec to the first frame's pixels on the screen of $DISPLAY,
// then ends the program. FOLDER's Pic1001.bmp must be a plain 24-bit
// frame, drawn unscaled at the window's top left corner. Before the fork
// it asks the X server (DAMAGE) to report every rectangle drawn on the
// root window, which covers what its children draw; each batch of reports
// wakes it, and it reads that part of the screen back (GetImage) and looks
// for the frame's top row. A window's first paint of its background alone,
// or the window manager's frame, is damage without the frame, so damage
// alone is not enough; reading the screen only when it changed costs the
// X server a few small reads, where polling it would load the server the
// program shares.

#include <sys/inotify.h>
#include <sys/wait.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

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

// Ends the program, which a tracer in its place may not let a signal do
// at once.
void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(50'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// How long a program may take to show its first frame before it counts
// as one that never did.
constexpr double kOnScreenTimeoutSeconds = 20;
// How many pixels of the frame's top row, from its left, must be found
// side by side: no background or window frame has such a run of them.
constexpr std::size_t kRowPixels = 16;

std::uint32_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | bytes[at + i];
    return value;
}

// The first kRowPixels pixels of the top row of a plain 24-bit frame, as
// 0xRRGGBB; empty where the file is not one.
std::vector<std::uint32_t> TopRow(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr std::size_t kHeaders = 54;
    if (bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M' || LittleEndian(bytes, 28, 2) != 24
        || LittleEndian(bytes, 30, 4) != 0)
        return {};
    const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
    if (width < static_cast<std::int32_t>(kRowPixels) || height == 0 || height < -65536 || width > 65536
        || height > 65536)
        return {};
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::size_t topRow = height > 0 ? std::size_t(height) - 1 : 0;
    const std::size_t start = LittleEndian(bytes, 10, 4) + topRow * stride;
    if (start + kRowPixels * 3 > bytes.size())
        return {};
    std::vector<std::uint32_t> row;
    for (std::size_t x = 0; x < kRowPixels; ++x)
        row.push_back(LittleEndian(bytes, start + x * 3, 3));
    return row;
}

// Whether a ZPixmap of 32-bit pixels (0xXXRRGGBB) holds `row` side by side.
bool Holds(const xcb_get_image_reply_t* image, int width, int height, const std::vector<std::uint32_t>& row)
{
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
    if (std::size_t(xcb_get_image_data_length(image)) < std::size_t(width) * std::size_t(height) * 4)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x + int(row.size()) <= width; ++x) {
            std::size_t i = 0;
            while (i < row.size() && (pixels[std::size_t(y) * std::size_t(width) + std::size_t(x) + i] & 0xffffff) == row[i])
                ++i;
            if (i == row.size())
                return true;
        }
    return false;
}

int OnScreen(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_program --on-screen FOLDER PROGRAM [ARG...]\n");
        return 2;
    }
    const char* folder = argv[2];
    const std::vector<std::uint32_t> row = TopRow(std::filesystem::path(folder) / "Pic1001.bmp");
    if (row.empty()) {
        std::fprintf(stderr, "bench_program: %s/Pic1001.bmp is not a plain 24-bit frame\n", folder);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_program: no display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    // The screen is read back as 32-bit pixels of 24 bits' depth.
    bool fourBytes = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection)); format.rem;
         xcb_format_next(&format))
        fourBytes = fourBytes || (format.data->depth == 24 && format.data->bits_per_pixel == 32);
    if (!damage || !damage->present || screen->root_depth != 24 || !fourBytes) {
        std::fprintf(stderr, "bench_program: the display has no DAMAGE, or is not 24 bits deep\n");
        return 1;
    }
    xcb_damage_create(connection, xcb_generate_id(connection), screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Reporting has begun once a later request is answered.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const std::string program = std::filesystem::absolute(argv[3]).string();
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder) != 0)
            _exit(127);
        argv[3] = const_cast<char*>(program.c_str());
        execv(program.c_str(), argv + 3);
        _exit(127);
    }
    double shownAt = -1;
    bool ended = false;
    while (shownAt < 0 && !ended && Seconds(Clock::now() - start) < kOnScreenTimeoutSeconds) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&ready, 1, 50);
        // All the rectangles reported so far, read back as one.
        int left = screen->width_in_pixels, top = screen->height_in_pixels, right = 0, bottom = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == damage->first_event + XCB_DAMAGE_NOTIFY) {
                const xcb_rectangle_t area = reinterpret_cast<xcb_damage_notify_event_t*>(event)->area;
                left = std::min<int>(left, area.x);
                top = std::min<int>(top, area.y);
                right = std::max(right, area.x + area.width);
                bottom = std::max(bottom, area.y + area.height);
            }
            std::free(event);
        }
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min<int>(right, screen->width_in_pixels);
        bottom = std::min<int>(bottom, screen->height_in_pixels);
        if (right - left < int(row.size()) || bottom <= top)
            continue;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(left), std::int16_t(top),
                          std::uint16_t(right - left), std::uint16_t(bottom - top), ~0u),
            nullptr);
        if (image && Holds(image, right - left, bottom - top, row))
            shownAt = Seconds(Clock::now() - start);
        std::free(image);
    }
    if (!ended)
        Stop(pid);
    xcb_disconnect(connection);
    if (shownAt < 0) {
        std::fprintf(stderr, "bench_program: %s %s\n", program.c_str(),
                     ended ? "ended before its first frame was shown" : "showed no first frame in time");
        return 1;
    }
    std::printf("on_screen_ms=%.1f\n", shownAt * 1000);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--on-screen") == 0)
        return OnScreen(argc, argv);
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
