// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The tick path in process, on Qt's offscreen platform: OpenPicture,
// SetPicture and Refresh for each frame, median and 99th percentile over
// 1,000 ticks, beside the floor for the same files (open, read, close and
// copy their bytes).

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/frame_sets.h"
#include "bench/timing.h"
#include "services/picture_window.h"
#include "services/services.h"
#include "window/main_window.h"

namespace {

constexpr int kTicks = 1000;
constexpr int kFrames = 40;

void NoTick() {}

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
    QApplication application(argc, argv);
    QTemporaryDir folder;
    services::WindowDefinition definition = window::MainWindowDefinition;
    definition.timer.enabled = false;
    definition.timer.onTick = NoTick;

    std::printf("%-22s %12s %12s %12s %12s\n", "frame", "tick med ms", "tick p99 ms", "floor med", "floor p99");
    for (std::size_t kind = 0; kind < std::size(frame_sets::kKinds); ++kind) {
        const QString subfolder = folder.filePath(QString::number(kind));
        if (!frame_sets::Write(frame_sets::kKinds[kind], subfolder, kFrames))
            return 1;
        const auto name = [&](int i) { return subfolder + QString("/Pic%1.bmp").arg(1001 + i % kFrames); };

        services::PictureWindow window(definition);
        window.SetWindowState(services::WindowState::Normal);
        window.SetWidth(2085);
        window.SetHeight(2355);
        window.Show();
        application.processEvents();

        const Figures tick = Measure([&](int i) {
            window.SetPicture(services::OpenPicture(name(i).toStdString()));
            window.Refresh();
        });
        const Figures floor = Measure([&](int i) { timing::ReadAndCopy(name(i)); });
        std::printf("%-22s %12.3f %12.3f %12.3f %12.3f\n", qPrintable(frame_sets::kKinds[kind].name), tick.median,
                    tick.p99, floor.median, floor.p99);
    }
    return 0;
}
