// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Writes the 40 frames of one benchmark frame kind into a folder and
// prints the kind's name.
// Usage: make_bench_frames KIND FOLDER, KIND 0 to 3 as bench_decode
//        lists them;
//        make_bench_frames program [INDEX FOLDER], for the whole program's
//        row INDEX (0 to one less than make_bench_frames program prints),
//        printing its name, its target and 1 where the screen has a
//        profile, separated by tabs;
//        make_bench_frames storage INDEX WIDTH HEIGHT FOLDER QT_FOLDER, for
//        storage kind INDEX (0 to one less than make_bench_frames storage
//        prints), QT_FOLDER getting what Qt's reader reads in its place.

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/animation.h"
#include "bench/frame_sets.h"

namespace {

constexpr int kFrames = 40;

bool Save(const QString& folder, int frame, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + '/' + QString::fromStdString(animation::FrameFileName(animation::kFirstFrame + frame - 1)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "storage") == 0) {
        std::printf("%zu\n", std::size(frame_sets::kStorageKinds));
        return 0;
    }
    if (argc == 7 && std::strcmp(argv[1], "storage") == 0) {
        const auto index = static_cast<std::size_t>(std::atoi(argv[2]));
        const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
        if (index >= std::size(frame_sets::kStorageKinds) || width <= 0 || height <= 0)
            return 2;
        for (int frame = 1; frame <= kFrames; ++frame) {
            const frame_sets::Stored stored = frame_sets::StorageFrame(index, width, height, frame);
            if (!Save(QString::fromLocal8Bit(argv[5]), frame, stored.file)
                || !Save(QString::fromLocal8Bit(argv[6]), frame, stored.forQt.isEmpty() ? stored.file : stored.forQt))
                return 1;
        }
        std::printf("%s %dx%d\n", frame_sets::kStorageKinds[index], width, height);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "program") == 0) {
        std::printf("%zu\n", std::size(frame_sets::kProgramKinds));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "program") == 0) {
        const auto index = static_cast<std::size_t>(std::atoi(argv[2]));
        if (index >= std::size(frame_sets::kProgramKinds))
            return 2;
        const frame_sets::ProgramKind& kind = frame_sets::kProgramKinds[index];
        const QString folder = QString::fromLocal8Bit(argv[3]);
        if (kind.kind >= 0) {
            if (!frame_sets::Write(frame_sets::kKinds[kind.kind], folder, kFrames))
                return 1;
        } else if (kind.storage >= 0) {
            for (int frame = 1; frame <= kFrames; ++frame)
                if (!Save(folder, frame,
                          frame_sets::StorageFrame(std::size_t(kind.storage), kind.width, kind.height, frame).file))
                    return 1;
        } else if (!frame_sets::Write({kind.name, kind.width, kind.height, frame_sets::Coding::Plain}, folder, kFrames)) {
            return 1;
        }
        std::printf("%s\t%.2f\t%d\n", kind.name, kind.target, kind.screenProfile ? 1 : 0);
        return 0;
    }
    if (argc != 3 || std::atoi(argv[1]) < 0 || std::atoi(argv[1]) >= static_cast<int>(std::size(frame_sets::kKinds))) {
        std::fprintf(stderr, "usage: make_bench_frames 0-3 FOLDER\n"
                             "       make_bench_frames program [INDEX FOLDER]\n"
                             "       make_bench_frames storage [INDEX WIDTH HEIGHT FOLDER QT_FOLDER]\n");
        return 2;
    }
    const frame_sets::Kind& kind = frame_sets::kKinds[std::atoi(argv[1])];
    if (!frame_sets::Write(kind, QString::fromLocal8Bit(argv[2]), kFrames))
        return 1;
    std::printf("%s\n", qPrintable(kind.name));
    return 0;
}
