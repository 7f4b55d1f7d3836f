// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

// Writes BMP files of any header kind from known pixels, so that a test
// knows what a decoder must make of them.
struct BmpLayout {
    int headerSize = 40;
    int bitCount = 24;
    std::uint32_t compression = 0;
    bool topDown = false;
    std::vector<QRgb> palette;
    // Red, green, blue, alpha; written for compressions 3 and 6.
    std::array<std::uint32_t, 4> masks{};
};

namespace bmp_writer {

inline BmpLayout Layout(int headerSize, int bitCount, std::uint32_t compression = 0, bool topDown = false)
{
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.bitCount = bitCount;
    layout.compression = compression;
    layout.topDown = topDown;
    return layout;
}

inline void Put(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Headers, masks and palette, then pixelData as it stands.
inline QByteArray File(const BmpLayout& layout, int width, int height, const QByteArray& pixelData)
{
    QByteArray info;
    Put(info, layout.headerSize, 4);
    if (layout.headerSize == 12) {
        Put(info, width, 2);
        Put(info, height, 2);
        Put(info, 1, 2);
        Put(info, layout.bitCount, 2);
    } else {
        QByteArray fields;
        Put(fields, static_cast<std::uint32_t>(width), 4);
        Put(fields, static_cast<std::uint32_t>(layout.topDown ? -height : height), 4);
        Put(fields, 1, 2);
        Put(fields, layout.bitCount, 2);
        Put(fields, layout.compression, 4);
        Put(fields, pixelData.size(), 4);
        Put(fields, 2835, 4);
        Put(fields, 2835, 4);
        Put(fields, layout.palette.size(), 4);
        Put(fields, 0, 4);
        if (layout.headerSize >= 52)
            for (int i = 0; i < (layout.headerSize >= 56 ? 4 : 3); ++i)
                Put(fields, layout.masks[i], 4);
        fields.resize(layout.headerSize - 4, '\0');
        info += fields;
    }
    const bool masked = layout.compression == 3 || layout.compression == 6;
    if (masked && layout.headerSize == 40)
        for (int i = 0; i < (layout.compression == 6 ? 4 : 3); ++i)
            Put(info, layout.masks[i], 4);
    for (QRgb colour : layout.palette) {
        Put(info, qBlue(colour), 1);
        Put(info, qGreen(colour), 1);
        Put(info, qRed(colour), 1);
        if (layout.headerSize != 12)
            Put(info, 0, 1);
    }

    QByteArray file("BM");
    const int pixelOffset = 14 + info.size();
    Put(file, pixelOffset + pixelData.size(), 4);
    Put(file, 0, 4);
    Put(file, pixelOffset, 4);
    return file + info + pixelData;
}

// Values given row by row from the top, packed at the layout's bit count
// into padded rows in the layout's order. For 24 bits a value is 0xRRGGBB.
inline QByteArray Rows(const BmpLayout& layout, int width, int height, const std::vector<std::uint64_t>& values)
{
    const int stride = (width * layout.bitCount + 31) / 32 * 4;
    QByteArray data;
    for (int i = 0; i < height; ++i) {
        const int y = layout.topDown ? i : height - 1 - i;
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint64_t value = values[static_cast<std::size_t>(y * width + x)];
            if (layout.bitCount < 8) {
                const int bit = x * layout.bitCount;
                row[bit / 8] = static_cast<char>(row[bit / 8] | value << (8 - layout.bitCount - bit % 8));
            } else {
                for (int b = 0; b < layout.bitCount / 8; ++b)
                    row[x * layout.bitCount / 8 + b] = static_cast<char>((value >> (8 * b)) & 0xff);
            }
        }
        data += row;
    }
    return data;
}

// A file with a Windows 5 header given a colour profile after its pixels:
// "DEBM" for an embedded one, "KNIL" for a linked one (a file name). Its
// place may be shifted, to put it past the file's end.
inline QByteArray WithProfile(QByteArray file, const QByteArray& profile, const QByteArray& type = "DEBM",
                              int shift = 0)
{
    constexpr int kInfo = 14;
    QByteArray fields;
    Put(fields, static_cast<std::uint64_t>(file.size() - kInfo + shift), 4);
    Put(fields, static_cast<std::uint64_t>(profile.size()), 4);
    file.replace(kInfo + 56, 4, type);
    file.replace(kInfo + 112, 8, fields);
    return file + profile;
}

} // namespace bmp_writer
