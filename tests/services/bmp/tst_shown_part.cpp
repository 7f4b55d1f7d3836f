// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "services/bmp/decoder.h"
#include "services/bmp/shown_part.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/profiles.h"

namespace {

const std::uint8_t* Bytes(const QByteArray& file)
{
    return reinterpret_cast<const std::uint8_t*>(file.constData());
}

// The whole picture as the window showed it before only parts were
// converted: decoded whole, then made Qt's 32-bit form.
QImage ShownWhole(const QByteArray& file, const bmp::Target& target)
{
    const QImage whole = bmp::Decode(Bytes(file), static_cast<std::size_t>(file.size()), target);
    return whole.convertToFormat(whole.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// Values that vary in every bit a pixel holds, from a plain generator.
std::vector<std::uint64_t> Values(int width, int height, int bits)
{
    std::vector<std::uint64_t> values(static_cast<std::size_t>(width * height));
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    for (std::uint64_t& value : values) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        value = (state >> 7 ^ state << 13) & mask;
    }
    return values;
}

// Run-length data of `bits` a pixel (8, 4, or 24 for OS/2's) that uses
// every command, from a plain generator: runs short and long, some past
// the right edge, literals short and long (odd ones in RLE4), ends of
// line mid-row, moves within a row and across rows landing mid-row. Where
// `cut`, the data ends inside a literal two thirds of the way down. RLE8
// indices are below `indices`, each of them used in the first row.
QByteArray RunLengthCommands(int bits, int width, int height, unsigned indices, bool cut)
{
    QByteArray data;
    std::uint64_t state = 0x2545f4914f6cdd1du;
    const auto below = [&](unsigned most) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>((state >> 33) % most);
    };
    const auto put = [&](unsigned byte) { data.append(static_cast<char>(byte)); };
    const auto value = [&] { // a run's pixel, or two for RLE4
        if (bits == 24)
            for (int i = 0; i < 3; ++i)
                put(below(256));
        else
            put(bits == 8 ? below(indices) : below(256));
    };
    const auto literal = [&](unsigned count) {
        put(0);
        put(count);
        const unsigned bytes = bits == 8 ? count : bits == 4 ? (count + 1) / 2 : 3 * count;
        for (unsigned i = 0; i < bytes; ++i)
            put(bits == 8 ? below(indices) : below(256));
        if (bytes % 2 != 0)
            put(0);
    };
    int row = 0, x = 0;
    if (bits == 8)
        for (unsigned first = 0; first < indices; first += 16) {
            const unsigned count = std::min(16u, indices - first);
            put(0);
            put(count);
            for (unsigned i = 0; i < count; ++i)
                put(first + i);
            if (count % 2 != 0)
                put(0);
            x += static_cast<int>(count);
        }
    while (row < height) {
        if (cut && row == height * 2 / 3 && x > width / 3) {
            put(0);
            put(40); // and fewer bytes than that
            for (int i = 0; i < 7; ++i)
                put(below(bits == 8 ? indices : 256));
            return data;
        }
        const unsigned what = x >= width ? 4 + below(2) : below(9);
        if (what <= 1) { // a run, long for 1
            const unsigned count = what == 0 ? 1 + below(16) : 17 + below(239);
            put(count);
            value();
            x += static_cast<int>(count);
        } else if (what <= 3) { // a literal, long for 3
            const unsigned count = what == 2 ? 3 + below(14) : 17 + below(64);
            literal(count);
            x += static_cast<int>(count);
        } else if (what == 4) { // end of line
            put(0);
            put(0);
            ++row;
            x = 0;
        } else if (what == 5 || what == 6) { // a move down, often none
            const unsigned right = below(30), up = what == 5 ? below(3) : 0;
            put(0);
            put(2);
            put(right);
            put(up);
            row += static_cast<int>(up);
            x += static_cast<int>(right);
        } else { // a short run again, as dithered data has them
            const unsigned count = 1 + below(6);
            put(count);
            value();
            x += static_cast<int>(count);
        }
    }
    put(0);
    put(1);
    return data;
}

QByteArray FileOf(const QString& kind, bool topDown, const QByteArray& profile)
{
    const bool large = kind.startsWith("large");
    // Odd sides, so that no part is a whole number of words; large enough,
    // for large kinds, that rows are read straight into the picture.
    const int width = large ? 301 : 7, height = large ? 257 : 5;
    BmpLayout layout = bmp_writer::Layout(124, 24, 0, topDown);
    QByteArray pixels;
    if (kind == "rle8 with skipped pixels") {
        layout.bitCount = 8;
        layout.compression = 1;
        // Two pixels of 5, a skip of one right and one up, three of 9 and
        // the end: the rest see-through.
        pixels = QByteArray::fromHex("0205" "00020101" "0309" "0001");
    } else if (kind.startsWith("large rle")) {
        const int bits = kind.contains("rle8") ? 8 : kind.contains("rle4") ? 4 : 24;
        if (bits == 24)
            layout = bmp_writer::Layout(64, 24, 4, topDown);
        layout.bitCount = bits;
        layout.compression = bits == 8 ? 1 : bits == 4 ? 2 : 4;
        pixels = RunLengthCommands(bits, width, height, kind.contains("every index") ? 256 : 200,
                                   kind.contains("ending early"));
    } else {
        const QList<std::pair<QString, int>> bitsOf{{"1-bit", 1}, {"4-bit", 4}, {"8-bit", 8}, {"large 8-bit", 8},
                                                    {"16-bit 5-5-5", 16}, {"16-bit 5-6-5", 16},
                                                    {"16-bit 4-4-4-4", 16}, {"24-bit", 24}, {"large 24-bit", 24},
                                                    {"32-bit", 32}, {"32-bit alpha", 32},
                                                    {"32-bit alpha, masks", 32}, {"64-bit", 64}};
        for (const auto& [name, bits] : bitsOf)
            if (name == kind)
                layout.bitCount = bits;
        if (kind == "16-bit 5-6-5")
            layout.masks = {0xf800, 0x07e0, 0x001f, 0};
        else if (kind == "16-bit 4-4-4-4")
            layout.masks = {0x0f00, 0x00f0, 0x000f, 0xf000};
        else if (kind == "32-bit alpha")
            layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        else if (kind == "32-bit alpha, masks")
            layout.masks = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
        if (layout.masks[0] != 0)
            layout.compression = 3;
        pixels = bmp_writer::Rows(layout, width, height, Values(width, height, layout.bitCount));
    }
    if (layout.bitCount <= 8)
        for (int i = 0; i < (1 << layout.bitCount); ++i)
            layout.palette.push_back(qRgb(i * 37 & 0xff, 255 - i, i * 91 & 0xff));
    const QByteArray file = bmp_writer::File(layout, width, height, pixels);
    return profile.isEmpty() ? file : bmp_writer::WithProfile(file, profile);
}

} // namespace

class TestShownPart : public QObject {
    Q_OBJECT

private slots:
    // Every storage kind, in both row orders, in sRGB, in a frame's own
    // profile and in a screen's: each part on show is the same pixels as
    // that part of the whole picture converted.
    void isThatPartOfTheWholePictureConverted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("screen");
        const QStringList kinds{"1-bit", "4-bit", "8-bit", "large 8-bit", "rle8 with skipped pixels",
                                "large rle8", "large rle8, every index", "large rle8, ending early",
                                "large rle4", "large rle4, ending early", "large rle24",
                                "large rle24, ending early",
                                "16-bit 5-5-5", "16-bit 5-6-5", "16-bit 4-4-4-4", "24-bit", "large 24-bit",
                                "32-bit", "32-bit alpha", "32-bit alpha, masks", "64-bit"};
        const QList<std::tuple<const char*, QByteArray, QByteArray>> colours{
            {"sRGB", {}, {}},
            {"frame's matrix profile", profiles::Swapped(), {}},
            {"frame's gray profile", profiles::Gray(1.8), {}},
            {"screen's profile", {}, profiles::WideGamut()},
            {"both", profiles::Swapped(), profiles::WideGamut()}};
        for (const QString& kind : kinds)
            for (const bool topDown : {false, true})
                for (const auto& [name, profile, screen] : colours)
                    if (!kind.contains("rle24") || profile.isEmpty()) // OS/2's header carries no profile
                        QTest::addRow("%s, %s, %s", qPrintable(kind), topDown ? "top-down" : "bottom-up", name)
                        << kind << topDown << profile << screen;
    }

    void isThatPartOfTheWholePictureConverted()
    {
        QFETCH(QString, kind);
        QFETCH(bool, topDown);
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, screen);
        const bmp::Target target = screen.isEmpty() ? bmp::Target() : bmp::Target(screen);
        const QByteArray file = FileOf(kind, topDown, profile);
        const QImage whole = ShownWhole(file, target);
        const bmp::Picture picture = bmp::DecodePicture(Bytes(file), static_cast<std::size_t>(file.size()), target,
                                                        bmp::RowOrder::AsStored);
        QCOMPARE(picture.size(), whole.size());
        const int width = whole.width(), height = whole.height();
        const QList<QRect> parts{QRect(0, 0, width, height),     QRect(0, 0, width, 1),
                                 QRect(0, height - 1, width, 1), QRect(0, 0, 1, height),
                                 QRect(width - 1, 0, 1, height), QRect(1, 1, width - 2, height - 3),
                                 QRect(width - 1, height - 1, 1, 1), QRect(width / 2, 0, width - width / 2, 2)};
        for (const QRect& part : parts) {
            const QImage shown = bmp::ShownPart(picture, part);
            QCOMPARE(shown.format(), whole.format());
            QCOMPARE(shown, whole.copy(part));
        }
    }

    // What the window shows of a picture held bottom row first, or with
    // its alpha or colours still to do, is never the stored pixels.
    void leavesThePictureItselfAsItWas()
    {
        const QByteArray file = FileOf("32-bit alpha", false, profiles::Swapped());
        const bmp::Picture picture = bmp::DecodePicture(Bytes(file), static_cast<std::size_t>(file.size()), {},
                                                        bmp::RowOrder::AsStored);
        const QImage before = picture.pixels.copy();
        bmp::ShownPart(picture, QRect(QPoint(0, 0), picture.size()));
        QCOMPARE(picture.pixels, before);
        QCOMPARE(picture.rows, bmp::Rows::BottomUp);
        QVERIFY(picture.colours.has_value());
    }
};

QTEST_APPLESS_MAIN(TestShownPart)
#include "tst_shown_part.moc"
