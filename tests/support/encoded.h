// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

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

// A sequential JPEG of mid-grey blocks, every coefficient zero, whose
// scans carry the frame's components `scans` at a time (the frame's
// number of them, where 0), each block coded in two bits.
inline QByteArray GreyBlocks(int width, int height, int components, int scans = 0)
{
    const auto twoBytes = [](int value) { return QByteArray(1, char(value >> 8)) + char(value & 0xff); };
    const auto segment = [&](int marker, const QByteArray& body) {
        return QByteArray(1, '\xff') + char(marker) + twoBytes(static_cast<int>(body.size() + 2)) + body;
    };
    QByteArray frame = QByteArray(1, char(8)) + twoBytes(height) + twoBytes(width) + char(components);
    for (int c = 1; c <= components; ++c)
        frame += QByteArray(1, char(c)) + char(0x11) + char(0);
    // One code of one bit in each table: a DC difference of none, the
    // end of a block.
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    jpeg += segment(0xc0, frame);
    jpeg += segment(0xc4, QByteArray(1, '\x00') + oneCode) + segment(0xc4, QByteArray(1, '\x10') + oneCode);
    const int perScan = scans == 0 ? components : scans;
    const qsizetype blocks = qsizetype((width + 7) / 8) * ((height + 7) / 8);
    for (int first = 1; first <= components; first += perScan) {
        const int count = std::min(perScan, components - first + 1);
        QByteArray header(1, char(count));
        for (int c = first; c < first + count; ++c)
            header += QByteArray(1, char(c)) + char(0);
        header += QByteArray(1, '\0') + char(63) + char(0);
        jpeg += segment(0xda, header) + QByteArray((blocks * count * 2 + 7) / 8, '\0');
    }
    return jpeg + QByteArray("\xff\xd9", 2);
}

} // namespace encoded
