// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>

#include <zlib.h>

// PNG chunks made by hand, to put into a stream Qt's encoder wrote.
namespace png_chunks {

// Where a stream's first chunk after IHDR goes.
inline constexpr int kAfterHeader = 33;

// A chunk of the type and data, its CRC worked out.
inline QByteArray Chunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += static_cast<char>(data.size() >> shift & 0xff);
    const QByteArray body = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()));
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += static_cast<char>(crc >> shift & 0xff);
    return chunk;
}

// The bytes as a zlib stream.
inline QByteArray Compressed(const QByteArray& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray compressed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    compressed.resize(static_cast<qsizetype>(size));
    return compressed;
}

// A compressed text chunk that inflates to `bytes` of spaces.
inline QByteArray TextBomb(int bytes)
{
    return Chunk("zTXt", QByteArray("Comment\0\0", 9) + Compressed(QByteArray(bytes, ' ')));
}

// An ICC profile chunk that inflates to `profile`.
inline QByteArray Iccp(const QByteArray& profile)
{
    return Chunk("iCCP", QByteArray("ICC\0\0", 5) + Compressed(profile));
}

// The stream with `chunks` put in after its header.
inline QByteArray WithChunks(QByteArray png, const QByteArray& chunks)
{
    return png.insert(kAfterHeader, chunks);
}

} // namespace png_chunks
