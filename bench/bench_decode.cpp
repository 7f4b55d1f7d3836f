// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Decode benchmark: median time to open and decode one frame with our
// decoder, with Qt's QImageReader, and the floor (open, read and copy the
// same bytes), for three kinds of frame.

#include <QCoreApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/frame_sets.h"
#include "bench/timing.h"
#include "services/picture_file.h"

namespace {

constexpr int kRuns = 200;

double MedianMs(const std::function<void()>& work)
{
    return timing::SortedTimesMs(kRuns, [&](int) { work(); })[kRuns / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    std::printf("%-22s %10s %10s %10s %8s %8s\n", "frame", "floor ms", "ours ms", "Qt ms", "ours/fl", "Qt/ours");
    for (const auto& kind : frame_sets::kKinds) {
        const QString subfolder = folder.filePath(kind.name.section(' ', 0, 0) + kind.name.section(' ', 2));
        if (!frame_sets::Write(kind, subfolder, 1))
            return 1;
        const QString path = subfolder + "/Pic1001.bmp";
        const std::string file = path.toStdString();

        const double floor = MedianMs([&] { timing::ReadAndCopy(path); });
        const double ours = MedianMs([&] { services::ReadPicture(file); });
        const double qt = MedianMs([&] {
            QImageReader reader(path);
            reader.read();
        });
        std::printf("%-22s %10.3f %10.3f %10.3f %8.2f %8.2f\n", qPrintable(kind.name), floor, ours, qt, ours / floor,
                    qt / ours);
    }
    return 0;
}
