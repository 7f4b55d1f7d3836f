// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

// Pictures as Qt's own encoders write them, for streams embedded in BMP
// files.
namespace encoded {

// quality -1 is the encoder's own default.
inline QByteArray Stream(const QImage& image, const char* format, bool progressive = false, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A progressive JPEG with its last scan repeated until it has `scans` in
// all, which libjpeg takes with a warning; empty where it has more already.
inline QByteArray WithScans(QByteArray jpeg, int scans)
{
    const QByteArray startOfScan("\xff\xda", 2);
    const qsizetype last = jpeg.lastIndexOf(startOfScan);
    const QByteArray lastScan = jpeg.mid(last, jpeg.size() - 2 - last);
    auto written = jpeg.count(startOfScan);
    if (written > scans)
        return {};
    QByteArray more;
    for (; written < scans; ++written)
        more += lastScan;
    return jpeg.insert(jpeg.size() - 2, more);
}

} // namespace encoded
