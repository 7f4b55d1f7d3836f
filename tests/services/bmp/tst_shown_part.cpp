// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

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
