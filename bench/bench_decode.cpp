// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Decode benchmark: median time to open and decode one frame with our
// decoder, with Qt's QImageReader, and the floor (open the file and read
// it whole into a kept, page-aligned buffer), for three kinds of frame; then the slowest read of the
// costliest frames our limits let through, each as long as an event loop
// may be held, and what colours cost: a profile in the frame, of each
// kind, and a screen's profile as the target.

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/frame_sets.h"
#include "bench/timing.h"
#ifdef TIVRANE_BENCH_STB
#include <stb/stb_image.h>
#endif
#ifdef TIVRANE_BENCH_SDL_IMAGE
#include <SDL2/SDL_image.h>
#endif

#include "services/bmp/decoder.h"
#include "services/bmp/header.h"
#include "services/services.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"
#include "tests/support/huffman_writer.h"
#include "tests/support/png_chunks.h"
#include "tests/support/profiles.h"

namespace {

constexpr int kRuns = 200;

constexpr int kCostlyRuns = 5;

double MedianMs(const std::function<void()>& work)
{
    return timing::SortedTimesMs(kRuns, [&](int) { work(); })[kRuns / 2];
}

// A 24-bit frame as a Windows 5 file, with an ICC profile after its
// pixels where one is given.
QByteArray Profiled(const QImage& image, const QByteArray& profile)
{
    const BmpLayout layout = bmp_writer::Layout(124, 24);
    std::vector<std::uint64_t> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(image.pixel(x, y) & 0xffffff);
    QByteArray file =
        bmp_writer::File(layout, image.width(), image.height(), bmp_writer::Rows(layout, image.width(), image.height(), values));
    return profile.isEmpty() ? file : bmp_writer::WithProfile(file, profile);
}

// What another reader on this machine takes for a file, from `reads`,
// which reads it and says whether it could; negative where it cannot.
template <typename Reads>
double OtherReaderMs(Reads reads)
{
    bool read = true;
    const double time = MedianMs([&] { read = reads(); });
    return read ? time : -1;
}

double StbMs([[maybe_unused]] const QString& path)
{
#ifdef TIVRANE_BENCH_STB
    return OtherReaderMs([&] {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load(path.toLocal8Bit().constData(), &width, &height, &channels, 4);
        stbi_image_free(pixels);
        return pixels != nullptr;
    });
#else
    return -1;
#endif
}

double SdlImageMs([[maybe_unused]] const QString& path)
{
#ifdef TIVRANE_BENCH_SDL_IMAGE
    return OtherReaderMs([&] {
        SDL_Surface* surface = IMG_Load(path.toLocal8Bit().constData());
        SDL_FreeSurface(surface);
        return surface != nullptr;
    });
#else
    return -1;
#endif
}

QString Ms(double time)
{
    return time < 0 ? QString("-") : QString::number(time, 'f', 3);
}

struct Costly {
    const char* name;
    QByteArray file;
};

// Noise, which leaves an encoder nothing to save.
QImage Noise(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    std::uint32_t state = 1;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (qsizetype i = 0; i < image.bytesPerLine() / 4; ++i)
            row[i] = state = state * 1664525 + 1013904223;
    }
    return image;
}

std::vector<Costly> CostliestFrames()
{
    const QImage dci = frame_sets::Art(4096, 2160, 1);
    QImage deep = dci.convertToFormat(QImage::Format_RGBA64);
    const QByteArray deepNoise = encoded::Stream(Noise(4096, 2160, QImage::Format_RGBA64), "PNG");
    const QByteArray lookupTables = png_chunks::Iccp(profiles::LookupTables(4.2, 0.2, 0.05));
    const QByteArray tooLarge = png_chunks::Iccp(QByteArray(int(bmp::kMaxProfileBytes) + 1, 'p')).repeated(1085);
    const QByteArray noiseJpeg = encoded::Stream(Noise(4096, 2160, QImage::Format_RGB32), "JPEG", true, 100);
    const auto jpeg = [](int width, int height, const QByteArray& stream) {
        return bmp_writer::File(bmp_writer::Layout(40, 0, 4), width, height, stream);
    };
    const auto png = [](int width, int height, const QByteArray& stream) {
        return bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height, stream);
    };
    BmpLayout rle8 = bmp_writer::Layout(40, 8, 1);
    rle8.palette.assign(256, qRgb(1, 2, 3));
    QByteArray everyIndexThenSkip;
    for (int i = 0; i < 256; ++i)
        everyIndexThenSkip += QByteArray("\x01", 1) + char(i);
    everyIndexThenSkip += QByteArray("\x00\x01", 2);
    // The most pixels Modified Huffman may have, each a run of its own.
    huffman_writer::BitString onePixelRuns;
    for (int row = 0; row < 8192; ++row) {
        onePixelRuns.add(bmp::kEndOfLine);
        for (int x = 0; x < 8192; x += 2) {
            onePixelRuns.add(huffman_writer::CodeOf(bmp::RunColour::White, 1));
            onePixelRuns.add(huffman_writer::CodeOf(bmp::RunColour::Black, 1));
        }
    }
    BmpLayout huffman = bmp_writer::Layout(64, 1, 3);
    huffman.palette = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    return {
        {"JPEG 4096x5000, most scans",
         bmp_writer::File(bmp_writer::Layout(40, 0, 4), 4096, 5000,
                          encoded::WithScans(frame_sets::Encoded(frame_sets::Art(4096, 5000, 1), "JPEG", true),
                                             int(bmp::kMaxJpegScanPixels / (4096 * 5000))))},
        {"PNG 4096x2160", bmp_writer::File(bmp_writer::Layout(40, 0, 5), 4096, 2160, frame_sets::Encoded(dci, "PNG", false))},
        {"JPEG 4096x2160 noise, 10 scans", jpeg(4096, 2160, noiseJpeg)},
        {"JPEG 4096x2160 noise, 20 scans", jpeg(4096, 2160, encoded::WithScans(noiseJpeg, 20))},
        {"JPEG 7680x4000 CMYK, a scan a component", jpeg(7680, 4000, encoded::GreyBlocks(7680, 4000, 4, 1))},
        {"PNG 4096x2160 16-bit", bmp_writer::File(bmp_writer::Layout(40, 0, 5), 4096, 2160, frame_sets::Encoded(deep, "PNG", false))},
        {"PNG 4096x2160 noise", png(4096, 2160, encoded::Stream(Noise(4096, 2160, QImage::Format_ARGB32), "PNG"))},
        {"PNG 4096x2160 16-bit noise, lookup tables", png(4096, 2160, png_chunks::WithChunks(deepNoise, lookupTables))},
        {"PNG 4096x2160, 1,085 profiles too large", png(4096, 2160, png_chunks::WithChunks(frame_sets::Encoded(dci, "PNG", false), tooLarge))},
        {"RLE8 4096x15352 skips", bmp_writer::File(rle8, 4096, 15352, everyIndexThenSkip)},
        {"64-bit 4096x7680", bmp_writer::File(bmp_writer::Layout(40, 64), 4096, 7680, QByteArray(4096 * 8 * 7680, '\0'))},
        {"24-bit 7680x10922",
         bmp_writer::File(bmp_writer::Layout(40, 24), 7680, 10922, QByteArray(qsizetype(7680) * 3 * 10922, '\0'))},
        {"32-bit 7680x8192", bmp_writer::File(bmp_writer::Layout(40, 32), 7680, 8192, QByteArray(7680 * 4 * 8192, '\0'))},
        {"Huffman 8192x8192 runs of 1", bmp_writer::File(huffman, 8192, 8192, onePixelRuns.bytes())},
    };
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // bench_decode KIND: the frame kinds and storage kinds whose name holds
    // KIND alone, as "64-bit" or "short runs", for a quick look at one.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder;
    timing::ReadFloor readFloor;
    std::printf("%-22s %10s %10s %10s %8s %8s\n", "frame", "floor ms", "ours ms", "Qt ms", "ours/fl", "Qt/ours");
    for (const auto& kind : frame_sets::kKinds) {
        if (!kind.name.contains(only))
            continue;
        const QString subfolder = folder.filePath(kind.name.section(' ', 0, 0) + kind.name.section(' ', 2));
        if (!frame_sets::Write(kind, subfolder, 1))
            return 1;
        const QString path = subfolder + "/Pic1001.bmp";
        const std::string file = path.toStdString();

        const double floor = MedianMs([&] { readFloor.read(file.c_str()); });
        const double ours = MedianMs([&] { services::OpenPicture(file); });
        const double qt = MedianMs([&] {
            QImageReader reader(path);
            reader.read();
        });
        std::printf("%-22s %10.3f %10.3f %10.3f %8.2f %8.2f\n", qPrintable(kind.name), floor, ours, qt, ours / floor,
                    qt / ours);
    }

    std::printf("\n%-28s %10s %10s %10s %10s %10s %10s\n", "every storage kind", "floor ms", "ours ms", "Qt ms", "stb ms",
                "SDL ms", "best other");
    for (const QSize size : {QSize(130, 130), QSize(1920, 1080)}) {
        for (std::size_t index = 0; index < std::size(frame_sets::kStorageKinds); ++index) {
            if (!QString(frame_sets::kStorageKinds[index]).contains(only))
                continue;
            const frame_sets::Stored kind = frame_sets::StorageFrame(index, size.width(), size.height(), 1);
            const QString ours = folder.filePath("ours.bmp"), theirs = folder.filePath("theirs");
            QFile oursFile(ours), theirsFile(theirs);
            const QByteArray& forQt = kind.forQt.isEmpty() ? kind.file : kind.forQt;
            if (!oursFile.open(QIODevice::WriteOnly) || oursFile.write(kind.file) != kind.file.size()
                || !theirsFile.open(QIODevice::WriteOnly) || theirsFile.write(forQt) != forQt.size())
                return 1;
            oursFile.close();
            theirsFile.close();
            const double floor = MedianMs([&] { readFloor.read(ours.toLocal8Bit().constData()); });
            const double time = MedianMs([&] { services::OpenPicture(ours.toStdString()); });
            const double qt = OtherReaderMs([&] {
                QImageReader reader(theirs);
                return !reader.read().isNull();
            });
            // The other readers take the same file as ours: embedded
            // streams are BMP files to them too.
            const double stb = StbMs(ours), sdl = SdlImageMs(ours);
            double best = -1;
            for (const double other : {qt, stb, sdl})
                if (other >= 0 && (best < 0 || other < best))
                    best = other;
            const QString name =
                QString("%1 %2x%3").arg(frame_sets::kStorageKinds[index]).arg(size.width()).arg(size.height());
            std::printf("%-28s %10.3f %10.3f %10s %10s %10s %10s\n", qPrintable(name), floor, time,
                        qPrintable(Ms(qt)), qPrintable(Ms(stb)), qPrintable(Ms(sdl)),
                        qPrintable(Ms(best)));
        }
    }

    std::printf("\n%-42s %14s\n", "costliest frames", "slowest ms");
    for (const Costly& costly : CostliestFrames()) {
        if (!QString(costly.name).contains(only))
            continue;
        const QString path = folder.filePath("costly.bmp");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(costly.file) != costly.file.size())
            return 1;
        file.close();
        // A frame refused for its cost is timed to its refusal, and says so.
        std::string refusal;
        const std::vector<double> times = timing::SortedTimesMs(kCostlyRuns, [&](int) {
            try {
                services::OpenPicture(path.toStdString());
            } catch (const std::runtime_error& error) {
                const std::string report = error.what();
                refusal = report.substr(report.rfind("\": ") + 3); // the reason, after the file's name
            }
        });
        std::printf("%-42s %14.1f%s%s\n", costly.name, times.back(), refusal.empty() ? "" : "  ", refusal.c_str());
    }
    if (!only.isEmpty())
        return 0;

    // Colours alone, from memory, so that the file's reading is left out.
    std::printf("\n%-44s %10s\n", "24-bit 1920x1080, colours", "median ms");
    const QImage art = frame_sets::Art(1920, 1080, 1);
    const QByteArray wide = profiles::WideGamut();
    const struct {
        const char* name;
        QByteArray file;
        bmp::Target target;
    } colourRows[] = {
        {"no profile, shown in sRGB", Profiled(art, {}), {}},
        {"matrix profile", Profiled(art, profiles::Swapped()), {}},
        {"lookup-table profile", Profiled(art, profiles::LookupTables(2.1, 0.2, 0.05)), {}},
        {"no profile, shown in a screen's profile", Profiled(art, {}), bmp::Target(wide)},
        {"matrix profile, shown in a screen's profile", Profiled(art, profiles::Swapped()), bmp::Target(wide)},
    };
    for (const auto& row : colourRows)
        std::printf("%-44s %10.3f\n", row.name, MedianMs([&] {
                        bmp::Decode(reinterpret_cast<const std::uint8_t*>(row.file.constData()),
                                    static_cast<std::size_t>(row.file.size()), row.target);
                    }));
    return 0;
}
