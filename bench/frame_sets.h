// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include "tests/support/bmp_writer.h"

// The three frame kinds the benchmarks measure, each a picture with the
// detail of a real frame: gradients and shapes, no flat fills.
namespace frame_sets {

struct Kind {
    QString name;
    int width;
    int height;
    bool runLength;
};

inline const Kind kKinds[] = {
    {"130x130 24-bit", 130, 130, false},
    {"1920x1080 24-bit", 1920, 1080, false},
    {"1920x1080 8-bit RLE", 1920, 1080, true},
};

inline QImage Art(int width, int height, int frame)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x + frame) & 0xff, (y * 3) & 0xff, ((x ^ y) + frame) & 0xff));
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

// Writes frames Pic1001.bmp .. Pic(1000 + count).bmp of one kind.
inline bool Write(const Kind& kind, const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int frame = 1; frame <= count; ++frame) {
        const QString path = folder + QString("/Pic%1.bmp").arg(1000 + frame);
        if (kind.runLength) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(RunLengthFrame(kind.width, kind.height, frame)) < 0)
                return false;
        } else if (!Art(kind.width, kind.height, frame).save(path, "BMP")) {
            return false;
        }
    }
    return true;
}

} // namespace frame_sets
