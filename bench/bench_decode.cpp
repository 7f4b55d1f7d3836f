// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Decode benchmark: median time to open and decode one frame with our
// decoder, with Qt's QImageReader, and the floor (open, read and copy the
// same bytes), for three kinds of frame; then the slowest read of the
// costliest frames our limits let through, each as long as an event loop
// may be held, and what an embedded colour profile costs.

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

#include "bench/frame_sets.h"
#include "bench/timing.h"
#include "services/bmp/header.h"
#include "services/services.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"

namespace {

constexpr int kRuns = 200;

constexpr int kCostlyRuns = 5;

double MedianMs(const std::function<void()>& work)
{
    return timing::SortedTimesMs(kRuns, [&](int) { work(); })[kRuns / 2];
}

// A 24-bit frame as a Windows 5 file, with an ICC profile after its
// pixels that swaps red's and green's primaries, or without one.
QByteArray Profiled(const QImage& image, bool withProfile)
{
    const BmpLayout layout = bmp_writer::Layout(124, 24);
    std::vector<std::uint64_t> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(image.pixel(x, y) & 0xffffff);
    QByteArray file =
        bmp_writer::File(layout, image.width(), image.height(), bmp_writer::Rows(layout, image.width(), image.height(), values));
    if (!withProfile)
        return file;
    return bmp_writer::WithProfile(file, QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.30, 0.60), QPointF(0.64, 0.33),
                                                     QPointF(0.15, 0.06), QColorSpace::TransferFunction::SRgb)
                                             .iccProfile());
}

struct Costly {
    const char* name;
    QByteArray file;
};

std::vector<Costly> CostliestFrames()
{
    const QImage wide = frame_sets::Art(4096, 2048, 1);
    QImage deep = frame_sets::Art(2048, 2048, 1).convertToFormat(QImage::Format_RGBA64);
    BmpLayout rle8 = bmp_writer::Layout(40, 8, 1);
    rle8.palette.assign(256, qRgb(1, 2, 3));
    QByteArray everyIndexThenSkip;
    for (int i = 0; i < 256; ++i)
        everyIndexThenSkip += QByteArray("\x01", 1) + char(i);
    everyIndexThenSkip += QByteArray("\x00\x01", 2);
    QByteArray zeros(2896 * 8 * 2896, '\0');
    return {
        {"JPEG 4096x2048, most scans",
         bmp_writer::File(bmp_writer::Layout(40, 0, 4), 4096, 2048, encoded::WithScans(frame_sets::Encoded(wide, "JPEG", true), bmp::kMaxJpegScans))},
        {"PNG 4096x2048", bmp_writer::File(bmp_writer::Layout(40, 0, 5), 4096, 2048, frame_sets::Encoded(wide, "PNG", false))},
        {"PNG 2048x2048 16-bit", bmp_writer::File(bmp_writer::Layout(40, 0, 5), 2048, 2048, frame_sets::Encoded(deep, "PNG", false))},
        {"RLE8 4096x2048 skips", bmp_writer::File(rle8, 4096, 2048, everyIndexThenSkip)},
        {"64-bit 2896x2896", bmp_writer::File(bmp_writer::Layout(40, 64), 2896, 2896, zeros)},
        {"24-bit 1920x1080, no profile", Profiled(frame_sets::Art(1920, 1080, 1), false)},
        {"24-bit 1920x1080, profile", Profiled(frame_sets::Art(1920, 1080, 1), true)},
    };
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
        const double ours = MedianMs([&] { services::OpenPicture(file); });
        const double qt = MedianMs([&] {
            QImageReader reader(path);
            reader.read();
        });
        std::printf("%-22s %10.3f %10.3f %10.3f %8.2f %8.2f\n", qPrintable(kind.name), floor, ours, qt, ours / floor,
                    qt / ours);
    }

    std::printf("\n%-28s %10s %10s %10s %8s\n", "every storage kind", "floor ms", "ours ms", "Qt ms", "Qt/ours");
    for (const QSize size : {QSize(130, 130), QSize(1920, 1080)}) {
        for (std::size_t index = 0; index < std::size(frame_sets::kStorageKinds); ++index) {
            const frame_sets::Stored kind = frame_sets::StorageFrame(index, size.width(), size.height(), 1);
            const QString ours = folder.filePath("ours.bmp"), theirs = folder.filePath("theirs");
            QFile oursFile(ours), theirsFile(theirs);
            const QByteArray& forQt = kind.forQt.isEmpty() ? kind.file : kind.forQt;
            if (!oursFile.open(QIODevice::WriteOnly) || oursFile.write(kind.file) != kind.file.size()
                || !theirsFile.open(QIODevice::WriteOnly) || theirsFile.write(forQt) != forQt.size())
                return 1;
            oursFile.close();
            theirsFile.close();
            const double floor = MedianMs([&] { timing::ReadAndCopy(ours); });
            const double time = MedianMs([&] { services::OpenPicture(ours.toStdString()); });
            bool qtReads = true;
            const double qt = MedianMs([&] {
                QImageReader reader(theirs);
                qtReads = !reader.read().isNull();
            });
            const QString name =
                QString("%1 %2x%3").arg(frame_sets::kStorageKinds[index]).arg(size.width()).arg(size.height());
            if (qtReads)
                std::printf("%-28s %10.3f %10.3f %10.3f %8.2f\n", qPrintable(name), floor, time, qt, qt / time);
            else
                std::printf("%-28s %10.3f %10.3f %10s %8s\n", qPrintable(name), floor, time, "-", "-");
        }
    }

    std::printf("\n%-26s %14s\n", "costliest frames", "slowest ms");
    for (const Costly& costly : CostliestFrames()) {
        const QString path = folder.filePath("costly.bmp");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(costly.file) != costly.file.size())
            return 1;
        file.close();
        const std::vector<double> times =
            timing::SortedTimesMs(kCostlyRuns, [&](int) { services::OpenPicture(path.toStdString()); });
        std::printf("%-26s %14.1f\n", costly.name, times.back());
    }
    return 0;
}
