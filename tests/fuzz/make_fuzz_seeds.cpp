// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Writes the decoder's test fixtures into a folder, to seed the fuzzer.

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"

namespace {

void Write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder + "/" + name + ".bmp");
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const std::vector<QRgb> palette = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
    const int width = 5, height = 3;
    const std::vector<std::uint64_t> indices = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2};

    for (int headerSize : {12, 16, 40, 52, 56, 64, 108, 124}) {
        for (int bits : {1, 2, 4, 8, 16, 24, 32, 64}) {
            if (headerSize == 12 && bits > 24)
                continue;
            BmpLayout layout = bmp_writer::Layout(headerSize, bits);
            if (bits <= 8)
                layout.palette.assign(palette.begin(), palette.begin() + std::min(4, 1 << bits));
            Write(folder, QString("h%1-b%2").arg(headerSize).arg(bits),
                  bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices)));
        }
    }
    for (auto [compression, bits] : {std::pair{3u, 16}, {3u, 32}, {6u, 32}}) {
        BmpLayout layout = bmp_writer::Layout(40, bits, compression);
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        Write(folder, QString("masked-c%1-b%2").arg(compression).arg(bits),
              bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices)));
    }
    const auto rle = [&](const char* name, int headerSize, int bits, std::uint32_t compression, const char* hex) {
        BmpLayout layout = bmp_writer::Layout(headerSize, bits, compression);
        if (bits <= 8)
            layout.palette = palette;
        Write(folder, name, bmp_writer::File(layout, 4, 2, QByteArray::fromHex(hex)));
    };
    rle("rle8", 40, 8, 1, "0400000000030102030002010101000200010001");
    rle("rle4", 40, 4, 2, "04010000000312300000023300020101" "0001");
    rle("rle24", 64, 24, 4, "010000ff0003ff000000ff000000ff000001");

    // A Windows 5 header with an embedded colour profile after the pixels.
    {
        const BmpLayout layout = bmp_writer::Layout(124, 24);
        const QByteArray file = bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices));
        Write(folder, "profiled", bmp_writer::WithProfile(file, QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    }

    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, palette[static_cast<std::size_t>(indices[static_cast<std::size_t>(y * width + x)])]);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    for (auto [compression, format] : {std::pair{4u, "JPEG"}, {5u, "PNG"}})
        Write(folder, QString("embedded-%1").arg(format).toLower(),
              bmp_writer::File(bmp_writer::Layout(40, 0, compression), width, height, encoded::Stream(picture, format)));
    Write(folder, "embedded-progressive-jpeg",
          bmp_writer::File(bmp_writer::Layout(40, 0, 4), width, height, encoded::Stream(picture, "JPEG", true)));
    return 0;
}
