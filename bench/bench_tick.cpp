// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The tick path in process, on Qt's offscreen platform, in the program's
// own window: OpenPicture, SetPicture and Refresh for each frame, median and 99th percentile over
// 1,000 ticks, beside the floor for the same files (open, read, close and
// copy their bytes).

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/frame_sets.h"
#include "bench/timing.h"
#include "animation/animation.h"
#include "app/program.h"
#include "window/main_window.h"
#include "services/services.h"

namespace {

constexpr int kTicks = 1000;
constexpr int kFrames = 40;

struct Figures {
    double median;
    double p99;
};

Figures Measure(const std::function<void(int)>& tick)
{
    const std::vector<double> times = timing::SortedTimesMs(kTicks, tick);
    return {times[kTicks / 2], times[kTicks * 99 / 100]};
}

} // namespace

int main(int argc, char* argv[])
{
    app::Program program(argc, argv, window::MainWindowDefinition);
    QTemporaryDir folder;
    std::vector<QString> subfolders;
    for (std::size_t kind = 0; kind < std::size(frame_sets::kKinds); ++kind) {
        subfolders.push_back(folder.filePath(QString::number(kind)));
        if (!frame_sets::Write(frame_sets::kKinds[kind], subfolders.back(), kFrames))
            return 1;
    }
    // The program's own window, opened as the program opens it; its timer
    // runs, but no event loop hands it a tick while the figures are taken.
    QDir::setCurrent(subfolders.front());
    animation::StartUp();
    QCoreApplication::processEvents();
    services::Window& window = services::MainWindow();

    std::printf("%-22s %12s %12s %12s %12s\n", "frame", "tick med ms", "tick p99 ms", "floor med", "floor p99");
    for (std::size_t kind = 0; kind < std::size(frame_sets::kKinds); ++kind) {
        const auto name = [&](int i) {
            return subfolders[kind] + '/' + QString::fromStdString(animation::FrameFileName(animation::kFirstFrame + i % kFrames));
        };
        const Figures tick = Measure([&](int i) {
            window.SetPicture(services::OpenPicture(name(i).toStdString()));
            window.Refresh();
        });
        timing::ReadFloor readFloor;
        const Figures floor = Measure([&](int i) { readFloor.read(name(i).toLocal8Bit().constData()); });
        std::printf("%-22s %12.3f %12.3f %12.3f %12.3f\n", qPrintable(frame_sets::kKinds[kind].name), tick.median,
                    tick.p99, floor.median, floor.p99);
    }
    return 0;
}
