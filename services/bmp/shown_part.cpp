// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "shown_part.h"

#include "deep64.h"
#include "premultiply.h"
#include "words16.h"
#include "words32.h"

namespace bmp {

namespace {

// What is left to do to pixels taken from the picture: the file's words
// made Qt's 32-bit pixels, their colours brought into the target, then
// their alpha premultiplied. Each pixel's result is its own, so a part
// comes out as it would within the whole.
void Finish(QImage& pixels, const Picture& picture)
{
    if (picture.storage == Storage::Words32)
        MakeNativeWords(pixels);
    if (picture.storage == Storage::Words16)
        pixels = Unpacked16(pixels, picture.masks, picture.colours16.get());
    if (picture.colours)
        ConvertColours(pixels, picture.colours->from, picture.colours->to);
    else
        PremultiplyInPlace(pixels);
}

bool DrawnAsItStands(const Picture& picture)
{
    const QImage::Format format = picture.pixels.format();
    return !picture.colours && picture.rows == Rows::TopDown && picture.storage == Storage::QtFormat
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
}

// Rows `stored` of the picture (in its own row order), taken out top row
// first, 64-bit pixels made 32-bit ones on the way: held as stored, they
// are never copied whole.
QImage UprightPart(const Picture& picture, const QRect& stored)
{
    const bool bottomUp = picture.rows == Rows::BottomUp;
    if (picture.storage == Storage::Deep64)
        return Unpacked64(picture.pixels, stored, bottomUp);
    if (picture.storage == Storage::RunLength) // held upright
        return RunLengthPart(*picture.runLength, stored);
    QImage part = picture.pixels.copy(stored);
    if (bottomUp)
        part = std::move(part).mirrored(false, true);
    return part;
}

} // namespace

QImage ShownPart(const Picture& picture, const QRect& part)
{
    const QImage& pixels = picture.pixels;
    if (DrawnAsItStands(picture)) {
        return QImage(pixels.constScanLine(part.top()) + static_cast<qsizetype>(part.left()) * 4, part.width(),
                      part.height(), pixels.bytesPerLine(), pixels.format());
    }
    const bool bottomUp = picture.rows == Rows::BottomUp;
    QImage shown = UprightPart(
        picture, bottomUp ? QRect(part.left(), picture.size().height() - 1 - part.bottom(), part.width(), part.height()) : part);
    Finish(shown, picture);
    const QImage::Format drawn = shown.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (shown.format() != drawn)
        shown.convertTo(drawn);
    return shown;
}

QImage Settled(Picture picture)
{
    if (picture.storage == Storage::Deep64 || picture.storage == Storage::RunLength) {
        picture.pixels = UprightPart(picture, QRect(QPoint(0, 0), picture.size()));
        picture.rows = Rows::TopDown;
    }
    Finish(picture.pixels, picture);
    if (picture.rows == Rows::BottomUp)
        picture.pixels = std::move(picture.pixels).mirrored(false, true);
    return std::move(picture.pixels);
}

} // namespace bmp
