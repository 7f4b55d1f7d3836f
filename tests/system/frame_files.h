// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

// Frames for the program under test, written into a folder.

// A first frame no window decoration could be mistaken for.
inline QImage TestPattern()
{
    QImage image(130, 130, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 2, (x ^ y) & 0xff));
    return image;
}

// Each frame one flat colour of its own.
inline QColor FrameColour(int frame)
{
    return QColor::fromHsv((frame * 9) % 360, 200, 220);
}

[[nodiscard]] inline bool WriteFrames(const QTemporaryDir& folder, int first, int last)
{
    for (int frame = first; frame <= last; ++frame) {
        QImage image(130, 130, QImage::Format_RGB32);
        image.fill(FrameColour(frame));
        if (!image.save(folder.filePath(QString("Pic%1.bmp").arg(frame)), "BMP"))
            return false;
    }
    return true;
}

// Every frame the pattern: the program plays on with nothing in its way.
[[nodiscard]] inline bool WritePatternFrames(const QTemporaryDir& folder)
{
    const QImage pattern = TestPattern();
    for (int frame = 1001; frame <= 1040; ++frame)
        if (!pattern.save(folder.filePath(QString("Pic%1.bmp").arg(frame)), "BMP"))
            return false;
    return true;
}
