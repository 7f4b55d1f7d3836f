// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QColorSpace>
#include <QTest>

#include <algorithm>

#include "services/bmp/decoder.h"
#include "services/bmp/shown_part.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"
#include "tests/support/png_chunks.h"
#include "tests/support/profiles.h"
#include "tests/support/raw_profiles.h"

using bmp_writer::Put;

namespace {

constexpr int kSide = 16;
constexpr int kIntentField = 14 + 108;
// bV5Intent: perceptual, relative colorimetric, saturation, absolute colorimetric
constexpr int kImages = 4, kGraphics = 2, kBusiness = 1, kAbsolute = 8;
// Matrix and gray profiles are shown as Little CMS converts at its full
// precision, lookup tables as it converts 8-bit pixels through them.
constexpr auto kFull = profiles::Precision::Full, kTables = profiles::Precision::EightBit;

QImage Decode(const QByteArray& file, const bmp::Target& target = {})
{
    return bmp::Decode(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size()),
                       target);
}

// Colours across the gamut, and a see-through ramp where alpha is wanted;
// its last pixel is a green far outside sRGB under a wide profile, half
// see-through.
QImage Pixels(int width, int height, bool alpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / (width - 1), y * 255 / (height - 1), (x * y) % 256,
                                       alpha ? (x + y * width) % 256 : 255));
    if (alpha)
        image.setPixel(width - 1, height - 1, qRgba(100, 217, 139, 139));
    return image;
}

// The pixels as a Windows 5 file of the kind, with the profile and intent.
QByteArray FileOf(const QString& kind, const QImage& pixels, const QByteArray& profile, int intent)
{
    const int width = pixels.width(), height = pixels.height();
    BmpLayout layout = bmp_writer::Layout(124, 24);
    std::vector<std::uint64_t> values;
    if (kind == "palette") {
        layout.bitCount = 8;
        for (int i = 0; i < width * height; ++i) {
            layout.palette.push_back(pixels.pixel(i % width, i / width) | 0xff000000);
            values.push_back(static_cast<std::uint64_t>(i));
        }
    } else if (kind == "32-bit alpha mask") {
        layout.bitCount = 32;
        layout.compression = 3;
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        for (int i = 0; i < width * height; ++i)
            values.push_back(pixels.pixel(i % width, i / width));
    } else {
        for (int i = 0; i < width * height; ++i)
            values.push_back(pixels.pixel(i % width, i / width) & 0xffffff);
    }
    QByteArray file = bmp_writer::WithProfile(bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, values)), profile);
    QByteArray field;
    Put(field, static_cast<std::uint64_t>(intent), 4);
    file.replace(kIntentField, 4, field);
    return file;
}

int LargestDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (left.size() != right.size())
        return 256;
    int most = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// The profile grown to `bytes` with zeros after its tags, its header's
// size saying so.
QByteArray Padded(QByteArray profile, qsizetype bytes)
{
    profile += QByteArray(bytes - profile.size(), '\0');
    for (int i = 0; i < 4; ++i)
        profile[i] = static_cast<char>(bytes >> (24 - 8 * i) & 0xff);
    return profile;
}

// The profile with its media white point moved to D65, which only the
// absolute colorimetric intent heeds.
QByteArray WithD65MediaWhite(const QByteArray& bytes)
{
    cmsHPROFILE profile = profiles::Open(bytes);
    const cmsCIEXYZ d65{0.9505, 1.0, 1.0890};
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, &d65);
    return profiles::Saved(profile);
}

// The profile with `other`'s perceptual table as its saturation one.
QByteArray WithSaturationTableOf(const QByteArray& bytes, const QByteArray& other)
{
    cmsHPROFILE profile = profiles::Open(bytes), donor = profiles::Open(other);
    cmsWriteTag(profile, cmsSigAToB2Tag, cmsReadTag(donor, cmsSigAToB0Tag));
    cmsCloseProfile(donor);
    return profiles::Saved(profile);
}

QByteArray Embedded(int compression, const QImage& pixels, const QByteArray& stream)
{
    return bmp_writer::File(bmp_writer::Layout(40, 0, static_cast<std::uint32_t>(compression)), pixels.width(),
                            pixels.height(), stream);
}

} // namespace

class TestColour : public QObject {
    Q_OBJECT

private slots:
    // Each kind of profile Little CMS opens, as it converts the same
    // pixels itself, in each way a picture is held: straight alpha
    // converted before it is premultiplied, palettes through their colours.
    void convertsAsLittleCmsDoes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("intent");
        QTest::addColumn<int>("lcmsIntent");
        QTest::addColumn<profiles::Precision>("precision");
        const QByteArray swapped = profiles::Swapped();
        QTest::newRow("matrix, 24-bit") << "24-bit" << swapped << kImages << INTENT_PERCEPTUAL << kFull;
        QTest::newRow("matrix, 24-bit rows kept as they are") << "large 24-bit" << swapped << kImages << INTENT_PERCEPTUAL << kFull;
        QTest::newRow("matrix, palette") << "palette" << swapped << kImages << INTENT_PERCEPTUAL << kFull;
        QTest::newRow("wide gamut, straight alpha") << "32-bit alpha mask" << profiles::WideGamut() << kImages
                                                    << INTENT_PERCEPTUAL << kFull;
        const QByteArray v2Tables = profiles::LookupTables(2.1, 0.2, 0.05);
        QVERIFY(v2Tables.contains("mft2"));
        QTest::newRow("lookup tables only (mft2)") << "24-bit" << v2Tables << kImages << INTENT_PERCEPTUAL << kTables;
        QTest::newRow("lookup tables only (mft2), palette") << "palette" << v2Tables << kImages << INTENT_PERCEPTUAL << kTables;
        const QByteArray v2Tables8 = profiles::LookupTables(2.1, 0.2, 0.05, true);
        QVERIFY(v2Tables8.contains("mft1"));
        QTest::newRow("lookup tables only (mft1)") << "24-bit" << v2Tables8 << kImages << INTENT_PERCEPTUAL << kTables;
        QTest::newRow("lookup tables only (mAB)") << "24-bit" << profiles::LookupTables(4.3, 0.2, 0.05) << kImages
                                                  << INTENT_PERCEPTUAL << kTables;
        QTest::newRow("the header's colorimetric intent takes its own table")
            << "24-bit" << v2Tables << kGraphics << INTENT_RELATIVE_COLORIMETRIC << kTables;
        // Intents that agree where the white is D50 and no saturation
        // table is given; these fixtures are made for them to differ.
        const QImage some = Pixels(kSide, kSide, false);
        const QByteArray d65White = WithD65MediaWhite(swapped);
        QVERIFY(LargestDifference(profiles::Converted(some, d65White, INTENT_ABSOLUTE_COLORIMETRIC),
                                  profiles::Converted(some, d65White, INTENT_RELATIVE_COLORIMETRIC)) > 1);
        // Little CMS takes the absolute intent through a table of its own
        // making, which the matrix path does not follow.
        QTest::newRow("absolute colorimetric keeps the media white")
            << "24-bit" << d65White << kAbsolute << INTENT_ABSOLUTE_COLORIMETRIC << kTables;
        QTest::newRow("absolute colorimetric keeps the media white, palette")
            << "palette" << d65White << kAbsolute << INTENT_ABSOLUTE_COLORIMETRIC << kTables;
        const QByteArray saturation = WithSaturationTableOf(v2Tables, profiles::LookupTables(2.1, 0.5, 0.5));
        QVERIFY(LargestDifference(profiles::Converted(some, saturation, INTENT_SATURATION, {}, kTables),
                                  profiles::Converted(some, saturation, INTENT_PERCEPTUAL, {}, kTables)) > 1);
        QTest::newRow("the header's saturation intent takes its own table")
            << "24-bit" << saturation << kBusiness << INTENT_SATURATION << kTables;
        QTest::newRow("an unknown intent is perceptual") << "24-bit" << v2Tables << 3 << INTENT_PERCEPTUAL << kTables;
        QTest::newRow("gray curve, channel by channel") << "24-bit" << profiles::Gray(1.8) << kImages << INTENT_PERCEPTUAL << kFull;
        QTest::newRow("gray curve of gamma 1.0") << "24-bit" << profiles::Gray(1.0) << kImages << INTENT_PERCEPTUAL << kFull;
        QTest::newRow("gray curve, palette") << "palette" << profiles::Gray(1.8) << kImages << INTENT_PERCEPTUAL << kFull;
    }

    void convertsAsLittleCmsDoes()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, profile);
        QFETCH(int, intent);
        QFETCH(int, lcmsIntent);
        QFETCH(profiles::Precision, precision);
        const bool large = kind == "large 24-bit";
        const QImage pixels = Pixels(large ? 300 : kSide, large ? 300 : kSide, kind.contains("alpha"));
        const QByteArray file = FileOf(large ? "24-bit" : kind, pixels, profile, intent);
        const QImage decoded = Decode(file);
        if (large) {
            QCOMPARE(decoded.format(), QImage::Format_BGR888);
            // Its rows taken as stored, bottom row first, are converted alike.
            const bmp::Picture asStored = bmp::DecodePicture(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                                             static_cast<std::size_t>(file.size()), {},
                                                             bmp::RowOrder::AsStored);
            QCOMPARE(asStored.rows, bmp::Rows::BottomUp);
            QCOMPARE(LargestDifference(bmp::Settled(asStored), decoded), 0);
        }

        // Within a level of Little CMS at its full precision.
        QVERIFY(LargestDifference(decoded, profiles::Converted(pixels, profile, lcmsIntent, {}, precision)) <= 1);
        // It must have changed something, or the profile was not applied.
        QVERIFY(LargestDifference(decoded, profiles::Converted(pixels, {}, INTENT_PERCEPTUAL)) > 1);
    }

    // A profile for other colour spaces, one Little CMS cannot open, a
    // copy of sRGB's own, and one that asks far more than its bytes hold
    // leave the colours as they are.
    void leavesOutWhatItCannotApply_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::newRow("a 17-point grid listed 500,000 times") << raw_profiles::SharedGrid(500000);
        for (const char* kind : {"mft2", "mAB ", "mpet"})
            QTest::newRow(qPrintable(QString("a grid of 15 outputs declared without its data, %1").arg(kind)))
                << raw_profiles::GridWithoutData(kind);
        QTest::newRow("16,000 stages") << raw_profiles::ManyStages(16000);
        QTest::newRow("gray, 10,000 stages") << raw_profiles::ManyStages(10000, true);
        QTest::newRow("Lab") << profiles::Lab();
        QTest::newRow("not a profile") << QByteArray(200, 'x');
        constexpr int kColourSpaceField = 16;
        QTest::newRow("a colour space of no known name") << profiles::Swapped().replace(kColourSpaceField, 4, "\x89PNG");
        QTest::newRow("sRGB's own") << profiles::Saved(cmsCreate_sRGBProfile());
    }

    void leavesOutWhatItCannotApply()
    {
        QFETCH(QByteArray, profile);
        const QImage pixels = Pixels(kSide, kSide, false);

        QCOMPARE(LargestDifference(Decode(FileOf("24-bit", pixels, profile, kImages)), pixels), 0);
    }

    // A curve that is no curve, as a steep negative power is: grey becomes
    // light beyond any number, and a matrix that adds and takes away makes
    // that into no number at all. Every pixel of one colour comes out as
    // one colour, wherever it lies in its row (four at a time, or one of
    // those left over), and no level is looked up outside its table.
    void aCurveBeyondNumbersGivesOneColourForOne()
    {
        QImage pixels(5, 3, QImage::Format_ARGB32);
        pixels.fill(qRgb(100, 100, 100));
        const QImage decoded = Decode(FileOf("24-bit", pixels, profiles::Matrix({0.680, 0.320, 0.265, 0.690, 0.150, 0.060}, -200),
                                             kImages));

        QCOMPARE(decoded.size(), pixels.size());
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x)
                QCOMPARE(decoded.pixel(x, y), decoded.pixel(0, 0));
    }

    // The picture is the file's and the target's alone: transforms kept
    // for other frames change nothing.
    void samePictureWhateverCameBefore()
    {
        const QImage pixels = Pixels(kSide, kSide, false);
        const QByteArray palette = FileOf("palette", pixels, profiles::Swapped(), kImages);
        const QImage alone = Decode(palette);
        Decode(FileOf("24-bit", pixels, profiles::WideGamut(), kImages));
        Decode(FileOf("24-bit", pixels, profiles::LookupTables(2.1, 0.2, 0.05), kGraphics));

        QCOMPARE(Decode(palette), alone);
    }

    // An embedded stream's own colour data, where the file gives none:
    // the stream as it would show without it, converted by Little CMS.
    void appliesAnEmbeddedStreamsColourData_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("profile");
        QImage opaque = Pixels(kSide, kSide, false).convertToFormat(QImage::Format_RGB32);
        const QByteArray plainPng = encoded::Stream(opaque, "PNG");
        const QByteArray plainJpeg = encoded::Stream(opaque, "JPEG");
        const QByteArray swapped = profiles::Swapped();
        opaque.setColorSpace(QColorSpace::fromIccProfile(swapped));
        const QByteArray withIccp = encoded::Stream(opaque, "PNG");
        const QByteArray withApp2 = encoded::Stream(opaque, "JPEG");
        QVERIFY(withIccp.contains("iCCP") && withApp2.contains("ICC_PROFILE"));
        const QByteArray linear = png_chunks::WithChunks(plainPng, png_chunks::Chunk("gAMA", QByteArray::fromHex("000186a0")));
        const QByteArray srgb = png_chunks::WithChunks(linear, png_chunks::Chunk("sRGB", QByteArray(1, '\0')));

        const QByteArray largest = Padded(swapped, bmp::kMaxProfileBytes);
        const QByteArray tooLarge = Padded(swapped, bmp::kMaxProfileBytes + 1);
        const auto iccp = [&](const QByteArray& chunks) { return png_chunks::WithChunks(plainPng, chunks); };

        QTest::newRow("PNG with iCCP") << 5 << withIccp << plainPng << QColorSpace::fromIccProfile(swapped).iccProfile();
        // A PNG has one iCCP: the first decides, whatever follows.
        QTest::newRow("PNG with two iCCP") << 5 << iccp(png_chunks::Iccp(swapped) + png_chunks::Iccp(profiles::WideGamut()))
                                           << plainPng << swapped;
        QTest::newRow("PNG with iCCP of the largest profile") << 5 << iccp(png_chunks::Iccp(largest)) << plainPng << swapped;
        QTest::newRow("PNG with iCCP of a profile too large, then a good one")
            << 5 << iccp(png_chunks::Iccp(tooLarge) + png_chunks::Iccp(swapped)) << plainPng << QByteArray();
        QTest::newRow("PNG with gAMA 1.0") << 5 << linear << plainPng << profiles::Matrix({0.64, 0.33, 0.30, 0.60, 0.15, 0.06}, 1.0);
        QTest::newRow("PNG with sRGB, which its gAMA yields to") << 5 << srgb << plainPng << QByteArray();

        // As web browsers take the colour chunks: cICP first, for the
        // primaries and curves of ITU-T H.273 that an SDR screen shows.
        constexpr std::array<double, 6> kSrgbPrimaries{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
        constexpr std::array<double, 6> kP3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
        constexpr std::array<double, 6> kBt2020{0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
        constexpr std::array<double, 5> kSrgbCurve{2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        constexpr std::array<double, 5> kBt709Curve{1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        const QByteArray displayP3 = profiles::WithCurve(kP3, kSrgbCurve);
        const auto fields = [](std::initializer_list<std::uint32_t> values) {
            QByteArray data;
            for (const std::uint32_t value : values)
                for (int shift = 24; shift >= 0; shift -= 8)
                    data += static_cast<char>(value >> shift & 0xff);
            return data;
        };
        const auto chunk = [](const char* type, const char* hex) { return png_chunks::Chunk(type, QByteArray::fromHex(hex)); };
        const auto gama = [&](std::uint32_t gamma) { return png_chunks::Chunk("gAMA", fields({gamma})); };
        // D65 white, then the wide gamut's primaries, each times 100,000.
        const QByteArray wideChrm =
            png_chunks::Chunk("cHRM", fields({31270, 32900, 68000, 32000, 26500, 69000, 15000, 6000}));
        const QByteArray p3Cicp = chunk("cICP", "0c0d0001");
        QTest::newRow("PNG with gAMA 45455, no cHRM, as sRGB") << 5 << iccp(gama(45455)) << plainPng << QByteArray();
        QTest::newRow("PNG with gAMA 43182, just close enough to sRGB's")
            << 5 << iccp(gama(43182)) << plainPng << QByteArray();
        QTest::newRow("PNG with gAMA 43181, a pure power")
            << 5 << iccp(gama(43181)) << plainPng << profiles::Matrix(kSrgbPrimaries, 100000.0 / 43181);
        QTest::newRow("PNG with cHRM alone, left out") << 5 << iccp(wideChrm) << plainPng << QByteArray();
        QTest::newRow("PNG with gAMA 45455 and cHRM, their power and primaries")
            << 5 << iccp(gama(45455) + wideChrm) << plainPng << profiles::Matrix({0.680, 0.320, 0.265, 0.690, 0.150, 0.060}, 100000.0 / 45455);
        QTest::newRow("PNG with cICP 12/13/0/1, Display P3") << 5 << iccp(p3Cicp) << plainPng << displayP3;
        QTest::newRow("PNG with cICP 9/1/0/1, BT.2020") << 5 << iccp(chunk("cICP", "09010001")) << plainPng
                                                        << profiles::WithCurve(kBt2020, kBt709Curve);
        QTest::newRow("PNG with cICP 1/13/0/1, sRGB, before its iCCP")
            << 5 << iccp(chunk("cICP", "010d0001") + png_chunks::Iccp(swapped)) << plainPng << QByteArray();
        QTest::newRow("PNG with cICP before its iCCP and gAMA")
            << 5 << iccp(png_chunks::Iccp(swapped) + gama(100000) + p3Cicp) << plainPng << displayP3;
        QTest::newRow("PNG with cICP of PQ, left out for its iCCP")
            << 5 << iccp(chunk("cICP", "09100001") + png_chunks::Iccp(swapped)) << plainPng << swapped;
        QTest::newRow("PNG with cICP of video range, left out") << 5 << iccp(chunk("cICP", "0c0d0000")) << plainPng
                                                                << QByteArray();
        QTest::newRow("JPEG with an APP2 profile") << 4 << withApp2 << plainJpeg << swapped;
    }

    void appliesAnEmbeddedStreamsColourData()
    {
        QFETCH(int, compression);
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, profile);
        const QImage pixels(kSide, kSide, QImage::Format_RGB32);
        const QImage unprofiled = Decode(Embedded(compression, pixels, plain));

        const QImage decoded = Decode(Embedded(compression, pixels, stream));

        QVERIFY(LargestDifference(decoded, profiles::Converted(unprofiled, profile, INTENT_PERCEPTUAL)) <= 1);
    }

    // Little CMS takes 50 to 70 ns a pixel on 16-bit colours, through any
    // profile, and on 8-bit ones through lookup tables: counted in what a
    // stream may cost, a DCI 4K PNG plays through lookup tables at 8 bits
    // and is refused at 16.
    void boundsWhatAStreamsColoursCost_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QString>("reason");
        QTest::newRow("8-bit") << QImage::Format_RGB32 << "";
        QTest::newRow("16-bit") << QImage::Format_RGBX64 << "embedded PNG would take too long to decode";
    }

    void boundsWhatAStreamsColoursCost()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QString, reason);
        QImage pixels(4096, 2160, format);
        pixels.fill(Qt::darkCyan);
        const QByteArray png = png_chunks::WithChunks(encoded::Stream(pixels, "PNG"),
                                                      png_chunks::Iccp(profiles::LookupTables(4.2, 0.2, 0.05)));
        const QByteArray file = Embedded(5, pixels, png);

        QString refusal;
        try {
            QCOMPARE(Decode(file).size(), pixels.size());
        } catch (const bmp::Error& error) {
            refusal = error.what();
        }
        QCOMPARE(refusal, reason);
    }

    // The screen's profile is every frame's target, profiled or not; one
    // that cannot take colours leaves sRGB.
    void convertsToTheScreensProfile()
    {
        const QImage pixels = Pixels(kSide, kSide, true);
        const QByteArray wide = profiles::WideGamut();
        BmpLayout layout = bmp_writer::Layout(40, 32, 3);
        layout.headerSize = 56;
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        std::vector<std::uint64_t> values;
        for (int i = 0; i < kSide * kSide; ++i)
            values.push_back(pixels.pixel(i % kSide, i / kSide));
        const QByteArray unprofiled = bmp_writer::File(layout, kSide, kSide, bmp_writer::Rows(layout, kSide, kSide, values));
        const QByteArray profiled = FileOf("24-bit", pixels, profiles::Swapped(), kImages);

        QVERIFY(LargestDifference(Decode(unprofiled, bmp::Target(wide)),
                                  profiles::Converted(pixels, {}, INTENT_PERCEPTUAL, wide))
                <= 1);
        QVERIFY(LargestDifference(Decode(profiled, bmp::Target(wide)),
                                  profiles::Converted(pixels.convertToFormat(QImage::Format_RGB32), profiles::Swapped(),
                                                      INTENT_PERCEPTUAL, wide))
                <= 1);
        QVERIFY(bmp::Target(profiles::Lab()).srgb());
        QVERIFY(bmp::Target(QByteArray(100, 'x')).srgb());
        constexpr auto kToScreen = raw_profiles::Way::ToScreen;
        QVERIFY(bmp::Target(raw_profiles::SharedGrid(500000, kToScreen)).srgb());
        for (const char* kind : {"mft2", "mAB ", "mpet"})
            QVERIFY(bmp::Target(raw_profiles::GridWithoutData(kind, kToScreen)).srgb());
        QVERIFY(bmp::Target(raw_profiles::ManyStages(16000, false, kToScreen)).srgb());
        QVERIFY(!bmp::Target(wide).srgb());
    }

    // Every frame of a run with a profile of its own (lookup tables of
    // about 110 KB each) is converted from what its target keeps, once it
    // has been shown; past the most kept, the least recently used goes.
    void keepsAConversionForEveryFrameOfARun()
    {
        const QImage pixels = Pixels(kSide, kSide, false);
        std::vector<QByteArray> files;
        for (int frame = 0; frame < 40; ++frame)
            files.push_back(FileOf("24-bit", pixels, profiles::LookupTables(2.1, 0.01 * frame, 0.05, false, 21), kImages));
        QVERIFY(files.front().size() > 100'000);
        const bmp::Target target;
        std::vector<QImage> first;
        for (const QByteArray& file : files)
            first.push_back(Decode(file, target));
        QCOMPARE(target.conversionsKept(), files.size());
        for (std::size_t frame = 0; frame < files.size(); ++frame)
            QCOMPARE(Decode(files[frame], target), first[frame]);
        QCOMPARE(target.conversionsKept(), files.size());
        QVERIFY(target.conversionBytesKept() <= bmp::kMostKeptConversionBytes);

        for (std::size_t frame = 0; frame <= bmp::kMostKeptConversions; ++frame)
            Decode(FileOf("24-bit", pixels, profiles::Matrix({0.64, 0.33, 0.30, 0.60, 0.15, 0.06}, 1.5 + 0.01 * double(frame)),
                          kImages),
                   target);
        QCOMPARE(target.conversionsKept(), bmp::kMostKeptConversions);
    }

    // Profiles of the largest size read, each one held beside its
    // conversion: as many are kept as their bytes allow.
    void keepsConversionsWithinTheirBytes()
    {
        const QImage pixels = Pixels(kSide, kSide, false);
        const bmp::Target target;
        for (int frame = 0; frame < 8; ++frame) {
            QByteArray profile = raw_profiles::Profile(
                "RGB ", {{"rTRC", raw_profiles::Curve(2 + frame)}, {"zzzz", QByteArray(4 << 20, char(frame))}});
            Decode(FileOf("24-bit", pixels, profile.left(static_cast<qsizetype>(bmp::kMaxProfileBytes)), kImages), target);
            QVERIFY(target.conversionBytesKept() <= bmp::kMostKeptConversionBytes);
        }
        QCOMPARE(target.conversionsKept(), bmp::kMostKeptConversionBytes / bmp::kMaxProfileBytes);
    }
};

QTEST_GUILESS_MAIN(TestColour)
#include "tst_colour.moc"
