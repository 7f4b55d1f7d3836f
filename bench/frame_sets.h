// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"

// The three frame kinds the benchmarks measure, each a picture with the
// detail of a real frame: gradients and shapes, no flat fills.
namespace frame_sets {

// How a kind's frames are stored: as Qt writes a 24-bit BMP, or in RLE8
// of flat bands (a cartoon) or of short runs (a dithered photograph).
enum class Coding { Plain, FlatBands, ShortRuns };

struct Kind {
    QString name;
    int width;
    int height;
    Coding coding;
};

inline const Kind kKinds[] = {
    {"130x130 24-bit", 130, 130, Coding::Plain},
    {"1920x1080 24-bit", 1920, 1080, Coding::Plain},
    {"1920x1080 8-bit RLE", 1920, 1080, Coding::FlatBands},
    {"1920x1080 RLE short runs", 1920, 1080, Coding::ShortRuns},
};

inline QImage Art(int width, int height, int frame)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Row by row, not through setPixel: an 8K frame has 33 million.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x + frame) & 0xff, (y * 3) & 0xff, ((x ^ y) + frame) & 0xff);
    }
    QPainter painter(&image);
    painter.setBrush(QColor(250, 200, 60));
    painter.drawEllipse(QPoint(width / 2 + frame, height / 2), width / 4, height / 4);
    return image;
}

// Flat bands of 16 colours, as an RLE frame of a cartoon would be.
inline QByteArray RunLengthFrame(int width, int height, int frame)
{
    BmpLayout layout = bmp_writer::Layout(40, 8, 1);
    for (int i = 0; i < 256; ++i)
        layout.palette.push_back(qRgb(i, 255 - i, (i * 7) & 0xff));
    QByteArray data;
    for (int row = 0; row < height; ++row) {
        int x = 0;
        while (x < width) {
            const int run = std::min(width - x, 40 + (row + x + frame) % 200);
            data.append(static_cast<char>(std::min(run, 255)));
            data.append(static_cast<char>(((row / 16 + x / 64 + frame) % 16) * 16));
            x += std::min(run, 255);
        }
        data.append('\0');
        data.append('\0');
    }
    data.append('\0');
    data.append('\1');
    return bmp_writer::File(layout, width, height, data);
}

// A dithered photograph quantised to 16 grey levels, as an RLE8 encoder
// stores it: runs of a pixel or a few, and literal stretches between them.
inline QByteArray ShortRunFrame(int width, int height, int frame)
{
    BmpLayout layout = bmp_writer::Layout(40, 8, 1);
    for (int i = 0; i < 256; ++i)
        layout.palette.push_back(qRgb(i, i, i));
    const QImage art = Art(width, height, frame);
    constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    QByteArray data;
    std::vector<char> indices(static_cast<std::size_t>(width));
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const int level = std::min(15, (qGray(art.pixel(x, y)) + kBayer[y % 4][x % 4]) / 16);
            indices[static_cast<std::size_t>(x)] = static_cast<char>(level * 17);
        }
        const auto runAt = [&](int x) {
            int run = 1;
            while (x + run < width && run < 255 && indices[std::size_t(x + run)] == indices[std::size_t(x)])
                ++run;
            return run;
        };
        for (int x = 0; x < width;) {
            int literal = 0;
            while (x + literal < width && literal < 255 && runAt(x + literal) == 1)
                ++literal;
            if (literal >= 3) {
                data.append('\0');
                data.append(static_cast<char>(literal));
                data.append(&indices[std::size_t(x)], literal);
                if (literal % 2 != 0)
                    data.append('\0');
                x += literal;
                continue;
            }
            const int run = runAt(x);
            data.append(static_cast<char>(run));
            data.append(indices[std::size_t(x)]);
            x += run;
        }
        data.append('\0');
        data.append('\0');
    }
    data.append('\0');
    data.append('\1');
    return bmp_writer::File(layout, width, height, data);
}

// Embedded streams at the quality a careful encoder would choose.
inline QByteArray Encoded(const QImage& image, const char* format, bool progressive)
{
    return encoded::Stream(image, format, progressive, 95);
}

// One frame of every storage kind, from the same picture: its file, and
// for an embedded stream, the stream on its own, which Qt's reader reads
// in its place.
struct Stored {
    QByteArray file;
    QByteArray forQt;
};

inline const char* const kStorageKinds[] = {
    "1-bit",  "4-bit",  "8-bit",  "RLE4",   "RLE8", "16-bit 5-5-5", "16-bit 5-6-5", "24-bit", "32-bit",
    "32-bit 8-8-8-8 alpha", "64-bit", "PNG", "JPEG",
};

inline std::vector<std::uint64_t> Values(const QImage& art, const std::function<std::uint64_t(QRgb)>& store)
{
    std::vector<std::uint64_t> values;
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            values.push_back(store(art.pixel(x, y)));
    return values;
}

inline QByteArray Uncompressed(const QImage& art, BmpLayout layout, const std::function<std::uint64_t(QRgb)>& store)
{
    return bmp_writer::File(layout, art.width(), art.height(),
                            bmp_writer::Rows(layout, art.width(), art.height(), Values(art, store)));
}

inline BmpLayout Paletted(int bits, std::uint32_t compression = 0)
{
    BmpLayout layout = bmp_writer::Layout(40, bits, compression);
    for (int i = 0; i < (1 << bits); ++i)
        layout.palette.push_back(qRgb(i * 255 >> (bits > 1 ? bits - 1 : 0) & 0xff, (i * 37) & 0xff, 255 - i));
    return layout;
}

// Runs of one index across each row, as a cartoon's frame would have.
inline QByteArray RunLength4(const QImage& art)
{
    QByteArray data;
    for (int row = art.height() - 1; row >= 0; --row) {
        for (int x = 0; x < art.width();) {
            const int run = std::min(art.width() - x, 30 + (row + x) % 120);
            const int index = qGray(art.pixel(x, row)) >> 4;
            data.append(static_cast<char>(run));
            data.append(static_cast<char>(index << 4 | index));
            x += run;
        }
        data.append('\0').append('\0');
    }
    data.append('\0').append('\1');
    return bmp_writer::File(Paletted(4, 2), art.width(), art.height(), data);
}

// Frame `frame` of kStorageKinds[kind].
inline Stored StorageFrame(std::size_t kind, int width, int height, int frame)
{
    const QImage art = Art(width, height, frame);
    const auto rgb = [](QRgb c) { return std::uint64_t(c & 0xffffff); };
    switch (kind) {
    case 0:
        return {Uncompressed(art, Paletted(1), [](QRgb c) { return std::uint64_t(qGray(c) >> 7); }), {}};
    case 1:
        return {Uncompressed(art, Paletted(4), [](QRgb c) { return std::uint64_t(qGray(c) >> 4); }), {}};
    case 2:
        return {Uncompressed(art, Paletted(8), [](QRgb c) { return std::uint64_t(qGray(c)); }), {}};
    case 3:
        return {RunLength4(art), {}};
    case 4:
        return {RunLengthFrame(width, height, frame), {}};
    case 5:
        return {Uncompressed(art, bmp_writer::Layout(40, 16), [](QRgb c) {
                    return std::uint64_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
                }),
                {}};
    case 6: {
        BmpLayout rgb565 = bmp_writer::Layout(40, 16, 3);
        rgb565.masks = {0xf800, 0x07e0, 0x001f, 0};
        return {Uncompressed(art, rgb565, [](QRgb c) {
                    return std::uint64_t((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
                }),
                {}};
    }
    case 7:
        return {Uncompressed(art, bmp_writer::Layout(40, 24), rgb), {}};
    case 8:
        return {Uncompressed(art, bmp_writer::Layout(40, 32), rgb), {}};
    case 9: {
        BmpLayout argb = bmp_writer::Layout(124, 32, 3);
        argb.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        return {Uncompressed(art, argb, [](QRgb c) { return std::uint64_t(c & 0xffffff) | 0xc0000000u; }), {}};
    }
    case 10:
        return {Uncompressed(art, bmp_writer::Layout(40, 64), [](QRgb c) {
                    return std::uint64_t(0x2000) << 48 | std::uint64_t(qRed(c) << 5) << 32
                        | std::uint64_t(qGreen(c) << 5) << 16 | std::uint64_t(qBlue(c) << 5);
                }),
                {}};
    case 11: {
        const QByteArray png = Encoded(art, "PNG", false);
        return {bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height, png), png};
    }
    default: {
        const QByteArray jpeg = Encoded(art, "JPEG", false);
        return {bmp_writer::File(bmp_writer::Layout(40, 0, 4), width, height, jpeg), jpeg};
    }
    }
}

// The whole program's rows, each beside the read floor with the most CPU a
// second it may take as a multiple of that floor's (0 where none is set):
// a kind of kKinds, or else storage kind `storage` at the size given, and
// whether the screen has a Display P3 profile.
struct ProgramKind {
    const char* name;
    double target;
    int kind;
    int storage;
    int width;
    int height;
    bool screenProfile;
};

inline const ProgramKind kProgramKinds[] = {
    {"130x130 24-bit", 1.15, 0, -1, 130, 130, false},
    {"1920x1080 24-bit", 1.15, 1, -1, 1920, 1080, false},
    {"1920x1080 8-bit palette", 1.15, -1, 2, 1920, 1080, false},
    {"1920x1080 32-bit alpha", 1.3, -1, 9, 1920, 1080, false},
    {"1920x1080 16-bit 5-6-5", 1.3, -1, 6, 1920, 1080, false},
    {"1920x1080 16-bit 5-5-5", 1.3, -1, 5, 1920, 1080, false},
    {"1920x1080 64-bit", 1.3, -1, 10, 1920, 1080, false},
    {"1920x1080 24-bit, P3", 1.3, 1, -1, 1920, 1080, true},
    {"7680x4320 24-bit", 1.3, -1, -1, 7680, 4320, false},
    {"1920x1080 RLE8 flat", 1.8, 2, -1, 1920, 1080, false},
    {"1920x1080 RLE8 short", 0, 3, -1, 1920, 1080, false},
};

// Writes frames Pic1001.bmp .. Pic(1000 + count).bmp of one kind.
inline bool Write(const Kind& kind, const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int frame = 1; frame <= count; ++frame) {
        const QString path = folder + QString("/Pic%1.bmp").arg(1000 + frame);
        if (kind.coding != Coding::Plain) {
            QFile file(path);
            const QByteArray bytes = kind.coding == Coding::FlatBands ? RunLengthFrame(kind.width, kind.height, frame)
                                                                       : ShortRunFrame(kind.width, kind.height, frame);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
                return false;
        } else if (!Art(kind.width, kind.height, frame).save(path, "BMP")) {
            return false;
        }
    }
    return true;
}

} // namespace frame_sets
