// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Writes the 40 frames of one benchmark frame kind into a folder and
// prints the kind's name. Usage: make_bench_frames KIND FOLDER, KIND 0, 1
// or 2 as bench_decode lists them.

#include <cstdio>
#include <cstdlib>

#include "bench/frame_sets.h"

int main(int argc, char* argv[])
{
    constexpr int kFrames = 40;
    if (argc != 3 || std::atoi(argv[1]) < 0 || std::atoi(argv[1]) > 2) {
        std::fprintf(stderr, "usage: make_bench_frames 0|1|2 FOLDER\n");
        return 2;
    }
    const frame_sets::Kind& kind = frame_sets::kKinds[std::atoi(argv[1])];
    if (!frame_sets::Write(kind, QString::fromLocal8Bit(argv[2]), kFrames))
        return 1;
    std::printf("%s\n", qPrintable(kind.name));
    return 0;
}
