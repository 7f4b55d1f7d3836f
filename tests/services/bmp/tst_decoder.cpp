// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QBuffer>
#include <QColorSpace>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <tuple>

#include "services/bmp/decoder.h"
#include "services/bmp/embedded.h"
#include "services/bmp/shown_part.h"
#include "services/bmp/stream_bytes.h"
#include "services/bmp/stream_work.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"
#include "tests/support/huffman_writer.h"
#include "tests/support/png_chunks.h"
#include "tests/support/shown.h"

using bmp_writer::Put;

namespace {

// The primary colours have each channel at 0 or 255, so they survive scaling from any channel
// width without rounding, and a test that compares them exactly need not allow for it.
constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kYellow = 0xffffff00;
constexpr QRgb kWhite = 0xffffffff, kBlack = 0xff000000;
// The order is relied on: where this list is the palette, index 0 is red, 1 green, 2 blue and 3
// yellow, and the hex run-length data and KnownIndex() count on those places.
const std::vector<QRgb> kColours = {kRed, kGreen, kBlue, kYellow};

// From a buffer of the file's exact size, so that a sanitizer sees any
// read past its end (a QByteArray keeps a NUL there).
QImage Decode(const QByteArray& file)
{
    // An empty file gives an empty vector, whose data() may be null with a size of 0; the "empty
    // file" row expects that to be refused as "file is empty".
    const std::vector<std::uint8_t> exact(file.begin(), file.end());
    return bmp::Decode(exact.data(), exact.size());
}

// Turns the outcome into text that QCOMPARE can show. A file that decodes against expectation
// yields "(decoded)", which matches no expected reason, so the test fails with a readable
// difference. Exceptions other than bmp::Error pass through.
QString RefusalOf(const QByteArray& file)
{
    try {
        Decode(file);
    } catch (const bmp::Error& error) {
        return error.what();
    }
    return "(decoded)";
}

// Rows from the top, one letter a pixel: R G B Y, or W for the background.
QImage FromLetters(const QStringList& rows)
{
    // The first row sets the width, so there must be at least one row and none may be longer than
    // it. Letters must come from the five below, because indexOf() gives -1 for others and the
    // result is used as an array index.
    QImage image(rows.first().size(), rows.size(), QImage::Format_RGB32);
    const QString letters = "RGBYW";
    const QRgb colours[] = {kRed, kGreen, kBlue, kYellow, kWhite};
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, colours[letters.indexOf(rows[y][x])]);
    return image;
}

// The known picture: 5 x 3, so that rows need padding, in as many of the
// four colours as the bit count allows.
constexpr int kWidth = 5, kHeight = 3;
int KnownIndex(int x, int y, int colours)
{
    // Neighbours in a row differ, so pixels shifted sideways by one would show. With four colours,
    // x = 4 and y = 1 give (4 + 2) % 4 = 2, which is blue in kColours.
    return (x + 2 * y) % colours;
}

QByteArray HexBytes(const char* hex)
{
    // Going through hex lets data hold zero bytes, at which a plain string literal would end.
    // Where callers write several literals side by side, the compiler joins them; the gaps just
    // mark where one code ends and the next begins.
    return QByteArray::fromHex(hex);
}

// One overwrite of a file's field, counted from the file's first byte. Fields are given as numbers
// and stored low byte first, so 0x38464947 becomes the bytes 47 49 46 38, "GIF8".
struct Patch {
    int offset;
    int bytes;
    // Signed and 64 bits wide, so that it holds both a negative height and an unsigned 32-bit
    // value such as 0xe0ffd8ff; the cut to the field's size comes when it is written.
    qint64 value;
};

// A progressive JPEG of `scans` scans: Qt's own, its last scan repeated,
// which libjpeg takes with a warning.
QByteArray ProgressiveJpeg(int scans)
{
    // 16 x 16 is the size that the "a scan more" row puts in its file header, so the stream is not
    // refused for disagreeing with it before its scans are counted.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kRed);
    return encoded::WithScans(encoded::Stream(image, "JPEG", true), scans);
}

// A stream's big-endian field at offset, set to value.
QByteArray Patched(QByteArray stream, qsizetype offset, int bytes, std::uint32_t value)
{
    // Writes the highest byte first: 1000 in 4 bytes is 00 00 03 e8, from shifts of 24, 16, 8 and
    // 0. The field must lie wholly inside the stream, as nothing here makes it longer. The stream
    // came by value, so the caller's copy keeps its old bytes.
    for (int i = 0; i < bytes; ++i)
        stream[offset + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
    return stream;
}

QByteArray EmbeddedFile(int compression, int width, int height, const QByteArray& stream)
{
    // An embedded stream has its own depth, so the bit count is 0. The width and height go in the
    // file's header alone; callers may pass a stream of another size to see the disagreement
    // refused.
    return bmp_writer::File(bmp_writer::Layout(40, 0, static_cast<std::uint32_t>(compression)), width, height, stream);
}

// A limit's outcome where the picture is decoded only once the one on show
// is given up.
const QString kHeldAlone = "(held alone)";

// A file's bytes, then as many zeros as its rows take, which are not held:
// the largest pictures' files cost nothing to make.
struct Fixture {
    QByteArray bytes;
    // Stays 0 for run-length and embedded kinds, whose data is held in full. For 24 bits at 7680 x
    // 5461 it is 23,040 x 5461 = 125,821,440, which no memory is spent on.
    qint64 zeros = 0;
};

// A source whose tail exists as a count and not as bytes. It lets the decoder see a file size that
// agrees with its headers, so that a limit is what stops it and not a truncated file.
class PaddedSource : public bmp::Source {
public:
    explicit PaddedSource(const Fixture& fixture)
        : m_fixture(fixture)
    {
    }
    std::uint64_t size() const override { return std::uint64_t(m_fixture.bytes.size() + m_fixture.zeros); }
    void read(std::uint64_t offset, std::span<iovec> buffers) override
    {
        // The buffers are filled one after another from consecutive places in the file; offset is
        // the running position, moved on at the end of each turn.
        for (const iovec& buffer : buffers) {
            // Checked for each buffer before it is written, so buffers ahead of the failing one
            // are already filled when this throws. The words are the ones other rows expect for a
            // file that ends early.
            if (offset + buffer.iov_len > size())
                throw bmp::Error("file is truncated");
            auto* out = static_cast<char*>(buffer.iov_base);
            const auto held = static_cast<std::uint64_t>(m_fixture.bytes.size());
            // Splits a read that crosses from held bytes into the zeros. With 54 bytes held, a
            // read of 10 at offset 50 takes 4 from the fixture and leaves 6 to clear. Comparing
            // first matters: past the held bytes, held - offset would wrap to a huge unsigned
            // number.
            const std::size_t fromBytes = offset < held ? std::min<std::size_t>(buffer.iov_len, held - offset) : 0;
            // The smaller of the two offsets keeps the pointer within the held bytes or just at
            // their end, even when fromBytes is 0 because the read lies wholly in the zeros.
            std::memcpy(out, m_fixture.bytes.constData() + std::min(offset, held), fromBytes);
            std::memset(out + fromBytes, 0, buffer.iov_len - fromBytes);
            offset += buffer.iov_len;
        }
    }

private:
    // A reference, so the fixture must outlive the source; the limits test keeps it in a named
    // local for that reason.
    const Fixture& m_fixture;
};

// A file of the kind and size; an embedded stream whole where it is to
// decode, and where it is to be refused, its headers.
Fixture LimitFixture(const QString& kind, int width, int height, bool whole)
{
    // For kinds stored as plain rows: the file is written with no pixel data, and the row bytes
    // are made up as zeros. The stride is 64-bit, so the product with the height is too.
    const auto headers = [&](const BmpLayout& layout, qint64 stride) {
        return Fixture{bmp_writer::File(layout, width, height, {}), stride * height};
    };
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes. The width is widened before the multiplication, which keeps wide pictures from
    // overflowing an int.
    const auto stride = [&](int bits) { return (qint64(width) * bits + 31) / 32 * 4; };
    // Offsets of the size fields. In a PNG, the 8-byte signature and the IHDR chunk's length and
    // type come before the width, hence 16. In a JPEG frame header, counted from its marker, 2
    // bytes of marker, 2 of length and 1 of precision come before the height, hence 5.
    constexpr int kIhdrWidth = 16, kIhdrHeight = 20, kSofHeight = 5, kSofWidth = 7, kSofComponents = 9;
    // Looks for a baseline frame marker first and a progressive one next; the result is -1 if the
    // stream has neither, so it must be given streams of those two sorts.
    const auto frameHeader = [](const QByteArray& jpeg) {
        const qsizetype baseline = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        return baseline >= 0 ? baseline : jpeg.indexOf(QByteArray("\xff\xc2", 2));
    };
    // Most embedded kinds below start from this tiny picture and have the size fields of its
    // stream overwritten, so a stream that claims thousands of rows costs a few hundred pixels
    // less than nothing to encode.
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(kRed);
    if (kind == "mono") {
        BmpLayout layout = bmp_writer::Layout(40, 1);
        layout.palette = {kBlack, kWhite};
        return headers(layout, stride(1));
    }
    if (kind == "8-bit") {
        BmpLayout layout = bmp_writer::Layout(40, 8);
        layout.palette = kColours;
        return headers(layout, stride(8));
    }
    if (kind == "24-bit")
        return headers(bmp_writer::Layout(40, 24), stride(24));
    if (kind == "16-bit")
        return headers(bmp_writer::Layout(40, 16), stride(16));
    if (kind == "32-bit")
        return headers(bmp_writer::Layout(40, 32), stride(32));
    // The fourth mask makes the top byte alpha, which takes the decoder down another path than
    // plain 32-bit pixels; the 8K UHD rows check both.
    if (kind == "32-bit alpha") {
        BmpLayout layout = bmp_writer::Layout(124, 32, 3);
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        return headers(layout, stride(32));
    }
    if (kind == "64-bit")
        return headers(bmp_writer::Layout(40, 64), stride(64));
    if (kind.startsWith("RLE")) {
        // The RLE4 kind uses compression 2 at 4 bits, the other one compression 1 at 8 bits. The
        // palette below is filled to the last index the bit count can name, 16 or 256 greys.
        BmpLayout layout = bmp_writer::Layout(40, kind.startsWith("RLE4") ? 4 : 8, kind.startsWith("RLE4") ? 2 : 1);
        for (int i = 0; i < (layout.bitCount == 4 ? 16 : 256); ++i)
            layout.palette.push_back(qRgb(i, i, i));
        QByteArray data;
        // A run of one pixel for each of the 256 indices, then the end marker. The widths used are
        // at least 4096, so these fit in the first stored row and the remaining pixels are
        // skipped, with no index left to mark them. RLE4 gets the end marker alone and skips the
        // whole picture.
        if (layout.bitCount == 8)
            for (int i = 0; i < 256; ++i)
                data += QByteArray("\x01", 1) + char(i);
        return {bmp_writer::File(layout, width, height, data + HexBytes("0001"))};
    }
    if (kind == "16-bit PNG") {
        // The one kind that looks at whole. For a row to be refused by size, a 1 x 1 stream with
        // its IHDR patched will do; the full picture is built just for rows that get further.
        if (!whole) {
            QImage deep(1, 1, QImage::Format_RGBA64);
            deep.fill(kRed);
            const QByteArray png = encoded::Stream(deep, "PNG");
            return {EmbeddedFile(5, width, height, Patched(Patched(png, kIhdrWidth, 4, width), kIhdrHeight, 4, height))};
        }
        // Built at full size: 4096 x 3400 at 8 bytes a pixel is 111,411,200 bytes before encoding.
        QImage deep(width, height, QImage::Format_RGBA64);
        deep.fill(kRed);
        return {EmbeddedFile(5, width, height, encoded::Stream(deep, "PNG"))};
    }
    if (kind.startsWith("most scans") || kind == "a scan more than most")
        return {EmbeddedFile(4, width, height, [&] {
            QImage wide(width, height, QImage::Format_RGB32);
            wide.fill(kBlue);
            // The scan limit is the smaller of a fixed count and a share of pixels over all scans.
            // The expected messages show both: 16 x 16 stops at the fixed 32, and 4096 x 2160,
            // with 8,847,360 pixels a scan, stops at 30. The product is taken in 64 bits.
            const auto most = static_cast<int>(std::min<std::uint64_t>(
                bmp::kMaxJpegScans, bmp::kMaxJpegScanPixels / (std::uint64_t(width) * std::uint64_t(height))));
            return encoded::WithScans(encoded::Stream(wide, "JPEG", true), most + (kind.startsWith("a scan") ? 1 : 0));
        }())};
    if (kind == "a scan more")
        return {EmbeddedFile(4, width, height, ProgressiveJpeg(bmp::kMaxJpegScans + 1))};
    if (kind == "JPEG, one scan" || kind == "JPEG, a scan a component")
        return {EmbeddedFile(4, width, height, encoded::GreyBlocks(width, height, 3, kind == "JPEG, one scan" ? 0 : 1))};
    if (kind == "CMYK JPEG, first scan one component")
        return {EmbeddedFile(4, width, height, encoded::GreyBlocks(width, height, 4, 1))};
    if (kind == "JPEG" || kind == "progressive JPEG") {
        // Both fields are two bytes, so sizes up to 65,535 can be set. The frame is found once,
        // before patching, and its place stays right because Patched() does not change the length.
        const QByteArray jpeg = encoded::Stream(small, "JPEG", kind != "JPEG");
        const qsizetype frame = frameHeader(jpeg);
        return {EmbeddedFile(4, width, height,
                             Patched(Patched(jpeg, frame + kSofHeight, 2, std::uint32_t(height)), frame + kSofWidth, 2,
                                     std::uint32_t(width)))};
    }
    // The stream says 4 wide while callers give the file header a width of 3, so the two disagree
    // in one dimension and the message must name both sizes.
    if (kind == "PNG 4 wide")
        return {EmbeddedFile(5, width, height, Patched(encoded::Stream(small, "PNG"), kIhdrWidth, 4, 4))};
    const QByteArray jpeg = encoded::Stream(small, "JPEG");
    if (kind == "JPEG 5 wide")
        return {EmbeddedFile(4, width, height, Patched(jpeg, frameHeader(jpeg) + kSofWidth, 2, 5))};
    // Any kind that no branch above matches ends here, with its component count set to 2. A new
    // kind therefore needs its own branch before this line, or its rows will quietly test this
    // one.
    return {EmbeddedFile(4, width, height, Patched(jpeg, frameHeader(jpeg) + kSofComponents, 1, 2))};
}

} // namespace

// Lets Qt Test keep a QList<Patch> in a row and hand it back through QFETCH. It specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Patch>)

class TestBmpDecoder : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot named with _data first, then the slot without it once for each row.
    // Values are streamed in the order the columns were added, while QFETCH finds them by name, so
    // a new column must be added to each row in the same place.
    void decodesKnownPixels_data()
    {
        QTest::addColumn<int>("headerSize");
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<bool>("topDown");
        QTest::newRow("OS/2 1.x, 1 bit") << 12 << 1 << false;
        QTest::newRow("OS/2 1.x, 8 bits") << 12 << 8 << false;
        QTest::newRow("OS/2 2.x short header, 4 bits") << 16 << 4 << false;
        QTest::newRow("OS/2 2.x full header, 8 bits") << 64 << 8 << false;
        QTest::newRow("1 bit") << 40 << 1 << false;
        QTest::newRow("2 bits") << 40 << 2 << false;
        QTest::newRow("4 bits") << 40 << 4 << false;
        QTest::newRow("8 bits") << 40 << 8 << false;
        QTest::newRow("8 bits, top-down") << 40 << 8 << true;
        QTest::newRow("24 bits") << 40 << 24 << false;
        QTest::newRow("24 bits, top-down") << 40 << 24 << true;
        QTest::newRow("32 bits, fourth byte unused") << 40 << 32 << false;
        QTest::newRow("52-byte header, 24 bits") << 52 << 24 << false;
        QTest::newRow("56-byte header, 8 bits") << 56 << 8 << false;
        QTest::newRow("108-byte header, 8 bits") << 108 << 8 << false;
        QTest::newRow("124-byte header, 32 bits") << 124 << 32 << false;
        QTest::newRow("124-byte header, 4 bits, top-down") << 124 << 4 << true;
    }

    void decodesKnownPixels()
    {
        QFETCH(int, headerSize);
        QFETCH(int, bitCount);
        QFETCH(bool, topDown);
        BmpLayout layout = bmp_writer::Layout(headerSize, bitCount, 0, topDown);
        // The bit count caps the colours: 1 bit gives 2, 2 bits or more give 4. The test for 8
        // comes first, so that a count of 32 is not used to shift an int.
        const int colours = bitCount <= 8 ? std::min(4, 1 << bitCount) : 4;
        if (bitCount <= 8)
            layout.palette.assign(kColours.begin(), kColours.begin() + colours);
        // Listed from the top row whatever order the file stores, since the layout handed to
        // Rows() carries topDown and the expected picture is the same for both.
        std::vector<std::uint64_t> values;
        QImage expected(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int index = KnownIndex(x, y, colours);
                expected.setPixel(x, y, kColours[index]);
                // Up to 8 bits, a stored pixel is the index; above, it is the colour without
                // alpha. At 32 bits the spare byte is 0x7f, so taking it for alpha would show up
                // as half-clear pixels.
                if (bitCount <= 8)
                    values.push_back(index);
                else
                    values.push_back((kColours[index] & 0xffffff) | (bitCount == 32 ? 0x7f000000 : 0));
            }
        }

        const QImage decoded = Decode(bmp_writer::File(layout, kWidth, kHeight,
                                                       bmp_writer::Rows(layout, kWidth, kHeight, values)));

        // In a format close to the file's, drawn as the file's colours; a
        // picture this small draws faster as 32-bit pixels.
        const QImage::Format format = bitCount == 1 ? QImage::Format_Mono
            : bitCount <= 8                         ? QImage::Format_Indexed8
                                                    : QImage::Format_RGB32;
        // The format is compared on its own because ShownOnWhite() evens out how the pixels are
        // held: a picture converted needlessly would still show the right colours.
        QCOMPARE(decoded.format(), format);
        QCOMPARE(ShownOnWhite(decoded), expected);
        // A fourth byte that no mask names is no alpha: opaque as stored.
        if (bitCount == 32)
            QCOMPARE(qAlpha(reinterpret_cast<const QRgb*>(decoded.constScanLine(0))[0]), 255);
    }

    void largeTwentyFourBitPicturesKeepTheFilesBytes_data()
    {
        QTest::addColumn<bool>("topDown");
        QTest::newRow("bottom-up") << false;
        QTest::newRow("top-down") << true;
    }

    void largeTwentyFourBitPicturesKeepTheFilesBytes()
    {
        QFETCH(bool, topDown);
        // Large enough for the decoder to keep 24-bit rows, unlike the 5 x 3 picture above, which
        // comes out as RGB32. 301 pixels take 903 bytes and are padded to 904, so a wrong stride
        // would slant the picture.
        const int width = 301, height = 300;
        const BmpLayout layout = bmp_writer::Layout(40, 24, 0, topDown);
        std::vector<std::uint64_t> values;
        QImage expected(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Channels wrap at 256: x = 300, y = 10 gives (44, 10, 54). Red and blue are equal
                // just where y is a multiple of 256, so swapping them would show nearly
                // everywhere.
                const QRgb colour = qRgb(x & 0xff, y & 0xff, (x + y) & 0xff);
                expected.setPixel(x, y, colour);
                values.push_back(colour & 0xffffff);
            }

        const QImage decoded = Decode(bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, values)));

        // BGR888 has blue first in memory, as a 24-bit BMP does, so this is the format in which
        // the bytes can stay as they are.
        QCOMPARE(decoded.format(), QImage::Format_BGR888);
        QCOMPARE(ShownOnWhite(decoded), expected);
    }

    void scalesMaskedChannels_data()
    {
        QTest::addColumn<int>("headerSize");
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("compression");
        QTest::addColumn<QList<quint32>>("masks");
        QTest::addColumn<quint64>("pixel");
        QTest::addColumn<QRgb>("expected");
        QTest::addColumn<bool>("seeThrough");
        // Four masks in the order red, green, blue, alpha; a zero alpha mask means that the file
        // names no alpha.
        const QList<quint32> none{0, 0, 0, 0};
        const QList<quint32> rgb565{0xf800, 0x07e0, 0x001f, 0};
        const QList<quint32> rgb101010{0x3ff00000, 0x000ffc00, 0x000003ff, 0};
        const QList<quint32> argb8888{0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};

        QTest::newRow("16 bits, default 5-5-5: white") << 40 << 16 << 0 << none << quint64(0x7fff) << kWhite << false;
        // 16 of 31 steps is 16 * 255 / 31 = 131.6, so 132; cutting off the fraction would give 131
        // and fail.
        QTest::newRow("16 bits, default 5-5-5: half blue, rounded") << 40 << 16 << 0 << none
                                                                   << quint64(0x0010) << qRgb(0, 0, 132) << false;
        // The pixel 0x0400 under mask 0x07e0 is 32 of 63, and 32 * 255 / 63 = 129.5 and a little,
        // which rounds up to 130.
        QTest::newRow("16 bits, 5-6-5 green") << 40 << 16 << 3 << rgb565 << quint64(0x0400) << qRgb(0, 130, 0) << false;
        QTest::newRow("16 bits, 5-6-5 in a 52-byte header") << 52 << 16 << 3 << rgb565 << quint64(0xf800) << kRed << false;
        // 512 of 1023 scales to 127.6, so 128. Taking the channel's top eight bits would give 128
        // as well, and the full blue of 1023 gives 255 either way.
        QTest::newRow("32 bits, 10-bit channels") << 40 << 32 << 3 << rgb101010
                                                  << quint64(512u << 20 | 1023) << qRgb(128, 0, 255) << false;
        // 0x80000000 * 255 does not fit in 32 bits, so this row needs a wider product. The result
        // is just above 127.5 and rounds to 128; the channels with an empty mask read as 0.
        QTest::newRow("32 bits, one 32-bit-wide channel")
            << 40 << 32 << 3 << QList<quint32>{0xffffffff, 0, 0, 0} << quint64(0x80000000) << qRgb(128, 0, 0) << false;
        QTest::newRow("32 bits, plain: fourth byte is no alpha")
            << 40 << 32 << 0 << none << quint64(0x10ff0000) << kRed << false;
        // Alpha 0x80 is 128, so red premultiplies to 128 and white adds 255 - 128 = 127 to each
        // channel: (255, 127, 127).
        QTest::newRow("32 bits, alpha bitfields: half red over white")
            << 40 << 32 << 6 << argb8888 << quint64(0x80ff0000) << qRgb(255, 127, 127) << true;
        QTest::newRow("32 bits, alpha bitfields in a 52-byte header: no room for alpha")
            << 52 << 32 << 6 << argb8888 << quint64(0x80ff0000) << kRed << false;
        QTest::newRow("32 bits, alpha bitfields in a 53-byte header: three masks fit")
            << 53 << 32 << 6 << argb8888 << quint64(0x80ff0000) << kRed << false;
        // With bitfields, the 56-byte header's fourth mask counts as alpha. Compare the later row
        // that has the same header but no bitfields, where the mask is disregarded and the picture
        // is opaque.
        QTest::newRow("32 bits, alpha mask in a 56-byte header: clear")
            << 56 << 32 << 3 << argb8888 << quint64(0x00123456) << kWhite << true;
        // Here the pixel itself is opaque, yet seeThrough is true: the format follows from the
        // header's mask and not from the alpha values found.
        QTest::newRow("32 bits, alpha mask in a 124-byte header: opaque")
            << 124 << 32 << 3 << argb8888 << quint64(0xff123456) << qRgb(0x12, 0x34, 0x56) << true;
        // BI_RGB's colours have fixed places; a Windows 4 or 5 header's
        // alpha mask may name the fourth byte, or bits of it, as alpha.
        const QList<quint32> swappedArgb{0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
        QTest::newRow("32 bits, plain, alpha mask in a 124-byte header: half red")
            << 124 << 32 << 0 << argb8888 << quint64(0x80ff0000) << qRgb(255, 127, 127) << true;
        // The swapped colour masks must have no effect here: were they used, 0x80ff0000 would come
        // out as half blue.
        QTest::newRow("32 bits, plain, alpha mask in a 108-byte header, colour masks swapped: half red")
            << 108 << 32 << 0 << swappedArgb << quint64(0x80ff0000) << qRgb(255, 127, 127) << true;
        // Two bits of alpha: 0x80ff0000 has binary 10 there, 2 of 3, which is 170 of 255. White
        // then adds 85 to each channel, giving (255, 85, 85).
        QTest::newRow("32 bits, plain, two-bit alpha mask in a 124-byte header: two thirds")
            << 124 << 32 << 0 << QList<quint32>{0, 0, 0, 0xc0000000} << quint64(0x80ff0000) << qRgb(255, 85, 85)
            << true;
        // The mask lies on bits that blue already uses, so it is not taken as alpha. Were it
        // taken, the blue of 0 would make the pixel clear and the result white.
        QTest::newRow("32 bits, plain, alpha mask over blue in a 124-byte header: opaque")
            << 124 << 32 << 0 << QList<quint32>{0, 0, 0, 0x000000ff} << quint64(0x00ff0000) << kRed << false;
        // 0xff800000 is the fourth byte and red's top bit. One shared bit is enough for the mask
        // to be disregarded; otherwise this pixel would have alpha 1 of 511 and show almost white.
        QTest::newRow("32 bits, plain, alpha mask reaching into red in a 124-byte header: opaque")
            << 124 << 32 << 0 << QList<quint32>{0, 0, 0, 0xff800000} << quint64(0x00ff0000) << kRed << false;
        QTest::newRow("32 bits, plain, alpha mask in a 56-byte header: fourth byte unused")
            << 56 << 32 << 0 << argb8888 << quint64(0x10ff0000) << kRed << false;
        // Channels are 16-bit words with 0x2000 as 1.0 and alpha in the highest word. 0x1000 is
        // linear 0.5, which the sRGB curve takes to about 0.735, and 0.735 * 255 is 187.5 and a
        // little, so 188.
        QTest::newRow("64 bits, linear half grey, opaque")
            << 40 << 64 << 0 << none << quint64(0x2000'1000'1000'1000) << qRgb(188, 188, 188) << true;
        // Red is 0x3000, or 1.5, with alpha 0. A value past 1.0 must not leak through a clear
        // pixel, so white is left.
        QTest::newRow("64 bits, red past 1.0, clear")
            << 40 << 64 << 0 << none << quint64(0x0000'3000'0000'0000) << kWhite << true;
    }

    void scalesMaskedChannels()
    {
        QFETCH(int, headerSize);
        QFETCH(int, bitCount);
        QFETCH(int, compression);
        QFETCH(QList<quint32>, masks);
        QFETCH(quint64, pixel);
        QFETCH(QRgb, expected);
        QFETCH(bool, seeThrough);
        BmpLayout layout = bmp_writer::Layout(headerSize, bitCount, static_cast<std::uint32_t>(compression));
        // Copies as many masks as the row lists into the layout's four places, so a row may not
        // list more than four.
        std::copy(masks.begin(), masks.end(), layout.masks.begin());

        const QImage decoded = Decode(bmp_writer::File(layout, 1, 1, bmp_writer::Rows(layout, 1, 1, {pixel})));

        // Checked apart from the colour because an opaque pixel looks the same in both formats.
        QCOMPARE(decoded.format(), seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        QCOMPARE(ShownOnWhite(decoded).pixel(0, 0), expected);
    }

    // Every 16-bit value, in a picture large enough to be decoded the fast
    // way (5-5-5 and 5-6-5 eight pixels at a time, other masks through a
    // table of every value), and of a width that leaves some pixels of each
    // row over, and tall enough that its rows come in two strips of our
    // reading (520 rows of 504 bytes in 256 KiB, then 80): scaled as
    // round(v * 255 / max) per channel.
    void scalesEverySixteenBitValue_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QList<quint32>>("masks");
        // The masks are named here although compression 0 implies them, since the test also works
        // out the colours it expects from this column.
        QTest::newRow("5-5-5, the default") << 0 << QList<quint32>{0x7c00, 0x03e0, 0x001f, 0};
        QTest::newRow("5-6-5") << 3 << QList<quint32>{0xf800, 0x07e0, 0x001f, 0};
        QTest::newRow("4-4-4") << 3 << QList<quint32>{0x0f00, 0x00f0, 0x000f, 0};
    }

    void scalesEverySixteenBitValue()
    {
        QFETCH(int, compression);
        QFETCH(QList<quint32>, masks);
        // Top-down, so that pixel i of the list sits at row i / 251 and column i % 251 of the
        // stored rows as well as of the picture.
        BmpLayout layout = bmp_writer::Layout(40, 16, static_cast<std::uint32_t>(compression), true);
        std::copy(masks.begin(), masks.end(), layout.masks.begin());
        // 251 x 600 is 150,600 pixels, so the 65,536 values come round more than twice. 251 is 31
        // groups of eight and 3 over, and 65,536 leaves 25 when divided by 251, so a value's
        // second place is in another column than its first.
        constexpr int kWidth16 = 251, kHeight16 = 600;
        std::vector<std::uint64_t> values;
        for (int i = 0; i < kWidth16 * kHeight16; ++i)
            values.push_back(static_cast<std::uint64_t>(i & 0xffff));

        const QImage decoded =
            Decode(bmp_writer::File(layout, kWidth16, kHeight16, bmp_writer::Rows(layout, kWidth16, kHeight16, values)));

        // Works the colour out with floating point, apart from the decoder's own way. For value
        // 0x0050 and mask 0x00f0 the shift is 4, max is 15, and 5 * 255 / 15 = 85. The mask must
        // be one unbroken, non-empty run of bits.
        const auto channel = [](std::uint32_t value, std::uint32_t mask) {
            const int shift = std::countr_zero(mask);
            const std::uint32_t max = mask >> shift;
            return static_cast<int>(std::lround(double((value & mask) >> shift) * 255 / max));
        };
        // Mismatches are counted and compared once at the end, which avoids a QCOMPARE for each of
        // the 150,600 pixels.
        int wrong = 0;
        for (int i = 0; i < kWidth16 * kHeight16; ++i) {
            const std::uint32_t value = static_cast<std::uint32_t>(i & 0xffff);
            wrong += decoded.pixel(i % kWidth16, i / kWidth16)
                != qRgb(channel(value, masks[0]), channel(value, masks[1]), channel(value, masks[2]));
        }
        QCOMPARE(wrong, 0);
    }

    // A target keeps the table of the masks it was last asked for: the next
    // frame in them shares it, and one in other masks gets its own.
    void aTargetKeepsTheTableOfItsLastMasks()
    {
        const auto file = [](std::array<std::uint32_t, 4> masks) {
            BmpLayout layout = bmp_writer::Layout(40, 16, 3, true);
            layout.masks = masks;
            constexpr int kWidth16 = 300, kHeight16 = 300;
            // 0x0f0 fills the middle four bits and no others. With the first file's masks that is
            // full green, with the second's full red, so the same pixels tell which table was
            // used.
            std::vector<std::uint64_t> values(kWidth16 * kHeight16, 0x0f0);
            return bmp_writer::File(layout, kWidth16, kHeight16, bmp_writer::Rows(layout, kWidth16, kHeight16, values));
        };
        const QByteArray green = file({0x0f00, 0x00f0, 0x000f, 0}), red = file({0x00f0, 0x0f00, 0x000f, 0});
        // One target serves the three decodes; what it remembers between them is what this test is
        // about, so a fresh target per call would defeat it.
        const bmp::Target target;
        const auto decode = [&](const QByteArray& bytes) {
            return bmp::DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size()), target);
        };
        // The order matters, and declarators in one statement run from left to right: second must
        // follow first with no other masks between them, and other must come last, where it makes
        // the target change its table.
        const bmp::Picture first = decode(green), second = decode(green), other = decode(red);
        // Checked first, because two absent tables would also compare equal on the next line.
        QVERIFY(first.colours16);
        QCOMPARE(second.colours16, first.colours16);
        QVERIFY(other.colours16 != first.colours16);
        QCOMPARE(bmp::Settled(first).pixel(0, 0), qRgb(0, 255, 0));
        QCOMPARE(bmp::Settled(other).pixel(0, 0), qRgb(255, 0, 0));
        // Read after other has been decoded: a picture must go on showing its own colours when the
        // target has moved to another table. The far corner shows that the last row and column are
        // covered too.
        QCOMPARE(bmp::Settled(second).pixel(299, 299), qRgb(0, 255, 0));
    }

    // Every colour at every alpha: premultiplied as round(c * a / 255), and
    // over white as the window shows it.
    void premultipliesEveryPairExactly()
    {
        BmpLayout layout = bmp_writer::Layout(56, 32, 3);
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        layout.topDown = true;
        std::vector<std::uint64_t> values;
        // The row is the alpha and the column the colour, 65,536 pairs in all. Green falls as red
        // rises and blue goes at half the pace, so the three channels are scaled from different
        // values in one pixel.
        for (std::uint64_t alpha = 0; alpha < 256; ++alpha)
            for (std::uint64_t colour = 0; colour < 256; ++colour)
                values.push_back(alpha << 24 | colour << 16 | (255 - colour) << 8 | colour / 2);

        const QImage decoded = Decode(bmp_writer::File(layout, 256, 256, bmp_writer::Rows(layout, 256, 256, values)));

        QCOMPARE(decoded.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage shown = ShownOnWhite(decoded);
        const auto scaled = [](int c, int a) { return static_cast<int>(std::lround(c * a / 255.0)); };
        int wrong = 0;
        for (int alpha = 0; alpha < 256; ++alpha)
            for (int colour = 0; colour < 256; ++colour) {
                // QImage::pixel() gives a premultiplied picture's values as stored, so they are
                // compared with premultiplied ones. For alpha 128 and colour 200, the stored red,
                // green and blue are 100, 28 and 50, and over white 227, 155 and 177.
                const QRgb pixel = decoded.pixel(colour, alpha);
                const int red = scaled(colour, alpha), green = scaled(255 - colour, alpha), blue = scaled(colour / 2, alpha);
                const QRgb onWhite = shown.pixel(colour, alpha);
                wrong += pixel != qRgba(red, green, blue, alpha)
                    || onWhite != qRgb(red + 255 - alpha, green + 255 - alpha, blue + 255 - alpha);
            }
        QCOMPARE(wrong, 0);
    }

    void paletteEdgeCases()
    {
        // Two palette entries at 8 bits: index 1 is the last with a colour. The indices 2, just
        // past the end, and 255, the largest a byte can hold, must both give opaque black and not
        // read past the palette.
        BmpLayout shortPalette = bmp_writer::Layout(40, 8);
        shortPalette.palette = {kRed, kGreen};
        const QImage indexPastPalette =
            Decode(bmp_writer::File(shortPalette, 3, 1, bmp_writer::Rows(shortPalette, 3, 1, {1, 2, 255})));
        QCOMPARE(indexPastPalette.pixel(0, 0), kGreen);
        QCOMPARE(indexPastPalette.pixel(1, 0), kBlack);
        QCOMPARE(indexPastPalette.pixel(2, 0), kBlack);

        // 300 entries are more than a byte can name. Index 255 must still find its own colour, and
        // the pixels must be found behind all 300 entries and not behind the first 256.
        BmpLayout oversized = bmp_writer::Layout(40, 8);
        oversized.palette.assign(300, kBlue);
        oversized.palette[255] = kYellow;
        const QImage fromOversized =
            Decode(bmp_writer::File(oversized, 2, 1, bmp_writer::Rows(oversized, 2, 1, {255, 0})));
        QCOMPARE(ShownOnWhite(fromOversized), FromLetters({"YB"}));
    }

    void decodesRunLengths_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        // 4 x 2 pictures, stored bottom row first. Palette: R G B Y.
        QTest::newRow("RLE8 runs and end of line") << 1 << HexBytes("04000000020102020001")
                                                   << QStringList{"GGBB", "RRRR"};
        // 01 00 draws one red pixel at the bottom left. 00 02 02 01 then moves two to the right
        // and one row up, from column 1 to column 3, where 01 01 draws green; what was passed over
        // stays background.
        QTest::newRow("RLE8 delta leaves the background") << 1 << HexBytes("0100000202010101" "0001")
                                                          << QStringList{"WWWG", "RWWW"};
        QTest::newRow("RLE8 early end of bitmap") << 1 << HexBytes("02010001") << QStringList{"WWWW", "GGWW"};
        // Six blue pixels in a row of four: the two over are dropped and do not wrap. The end of
        // line that follows moves to the next row's start, where the yellow goes.
        QTest::newRow("RLE8 run past the edge is clipped") << 1 << HexBytes("0602000001030001")
                                                           << QStringList{"YWWW", "BBBB"};
        QTest::newRow("RLE8 without any data") << 1 << QByteArray() << QStringList{"WWWW", "WWWW"};
        // Data may simply stop: what was drawn so far stands, and the pixels not reached stay
        // background.
        QTest::newRow("RLE8 data ends without a marker") << 1 << HexBytes("0301") << QStringList{"WWWW", "GGGW"};
        // A literal of three indices, 00 01 02, has one zero byte after it to make its length
        // even. Were that byte not skipped, the codes after it would be read one byte off, as end
        // of line and end of bitmap, and the yellow pixel would be lost.
        QTest::newRow("RLE8 literal run, padded") << 1 << HexBytes("0003000102000000" "0103" "0001")
                                                  << QStringList{"YWWW", "RGBW"};
        // The literal promises four indices and two follow, so the two are drawn and the rest of
        // the row is left.
        QTest::newRow("RLE8 literal cut off by the end of data") << 1 << HexBytes("00040102")
                                                                 << QStringList{"WWWW", "GBWW"};
        QTest::newRow("RLE4 runs alternate two colours") << 2 << HexBytes("04010001") << QStringList{"WWWW", "RGRG"};
        // Three pixels are the half-bytes 1, 2, 3 of 12 30, the last half unused. Those two bytes
        // are already even in number, so no padding follows and 00 00 is the end of line.
        QTest::newRow("RLE4 literal run") << 2 << HexBytes("000312300000" "0233" "0001")
                                          << QStringList{"YYWW", "GBYW"};
        // Colours are stored blue, green, red, so 00 00 ff is red. The literal's three pixels take
        // nine bytes and are padded to ten.
        QTest::newRow("RLE24 run and literal") << 4 << HexBytes("010000ff" "0003ff000000ff000000ff00" "0001")
                                               << QStringList{"WWWW", "RBGR"};
    }

    void decodesRunLengths()
    {
        QFETCH(int, compression);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        const bool rle24 = compression == 4;
        // RLE24 needs the 64-byte OS/2 header, since in the 40-byte one compression 4 means an
        // embedded JPEG, as EmbeddedFile() uses it.
        BmpLayout layout = bmp_writer::Layout(rle24 ? 64 : 40, rle24 ? 24 : compression == 1 ? 8 : 4,
                                             static_cast<std::uint32_t>(compression));
        if (!rle24)
            layout.palette = kColours;

        const QImage decoded = Decode(bmp_writer::File(layout, 4, 2, data));

        // Pixels the data skips are see-through; the window's white shows.
        const bool skips = expected.join("").contains('W');
        // No palette entry is white, so a W in the expected rows stands for a skipped pixel. An
        // indexed picture reports alpha when its colour table holds a colour that is not opaque.
        QCOMPARE(decoded.hasAlphaChannel(), skips);
        if (rle24)
            QCOMPARE(decoded.format(), skips ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        else
            QCOMPARE(decoded.format(), QImage::Format_Indexed8);
        QCOMPARE(ShownOnWhite(decoded), FromLetters(expected));
    }

    // Runs and literals of a few pixels, as a dithered picture's data is,
    // longer ones among them, and moves that skip pixels: each row as a
    // plain expander makes it, in a small picture and in a large one whose
    // rows are not a multiple of the 16-byte stores.
    void runsLiteralsAndMovesFillTheirRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("moves");
        // Where pixels are skipped, a second walk marks the indices used.
        QTest::newRow("small, with skips") << 61 << 40 << true;
        // 1031 is 64 times 16 and 7 over, so a row does not end where a 16-byte store does; one
        // that ran over would spoil the start of a neighbouring row.
        QTest::newRow("large, rows not aligned") << 1031 << 1030 << false;
        QTest::newRow("large, with skips") << 1031 << 1030 << true;
    }

    void runsLiteralsAndMovesFillTheirRows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, moves);
        BmpLayout layout = bmp_writer::Layout(40, 8, 1);
        layout.palette = kColours;
        // A fixed seed gives the same data on each run. The generator's sequence is laid down by
        // the C++ standard, and upTo() takes a plain remainder, so a failure can be repeated
        // elsewhere.
        std::mt19937 random(7);
        // Gives 1 to most, both included; upTo(4) - 1 is therefore a palette index from 0 to 3.
        const auto upTo = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most)) + 1; };
        constexpr int kSkipped = -1;
        std::vector<int> expected(std::size_t(width) * std::size_t(height), kSkipped); // stored rows, bottom first
        QByteArray data;
        // Declared outside the loop over rows, because a move down keeps its column: the next row
        // then starts at x, and the pixels to its left remain skipped.
        int x = 0;
        for (int row = 0; row < height; ++row) {
            int* indices = expected.data() + std::size_t(row) * std::size_t(width);
            bool movedDown = false;
            while (x < width && !movedDown) {
                const int left = width - x;
                const int length = std::min(left, upTo(20));
                // 0 where moves are off. Otherwise 1 to 40, of which 1 and 2 cause a move, so
                // moves stay rare among the runs and literals.
                const int move = moves ? upTo(40) : 0;
                if (move == 1 && row + 1 < height) { // down a row, and a little to the right
                    // Keeps the column at width - 1 or less, so the row moved to still has a pixel
                    // to fill. At x = 1029 of 1031, the move right is at most 1.
                    const int right = std::min(upTo(4) - 1, x == 0 ? 0 : width - 1 - x);
                    data += HexBytes("0002") + char(right) + char(1);
                    x += right;
                    movedDown = true;
                } else if (move == 2 && left > 3) { // to the right
                    // A move of 3 with more than 3 left ends inside the row, with at least one
                    // pixel still to draw, so the expected cursor and the decoder's stay together
                    // without a case at the edge.
                    data += HexBytes("0002") + char(3) + char(0);
                    x += 3;
                } else if (length >= 3 && random() % 2 == 0) {
                    // After a zero byte, the counts 0, 1 and 2 mean end of line, end of bitmap and
                    // move, so a literal needs at least three pixels. Shorter pieces go to the
                    // branch for runs.
                    data += char(0) + QByteArray(1, char(length));
                    for (int i = 0; i < length; ++i) {
                        indices[x++] = upTo(4) - 1;
                        data += char(indices[x - 1]);
                    }
                    // Literals take an even number of bytes; without the filler, the next code
                    // would be read from the wrong place.
                    if (length % 2 != 0)
                        data += char(0);
                } else {
                    const int index = upTo(4) - 1;
                    data += char(length) + QByteArray(1, char(index));
                    for (int i = 0; i < length; ++i)
                        indices[x++] = index;
                }
            }
            // A move down has already gone to the next row, so an end of line there would skip a
            // row that expected counts as drawn.
            if (!movedDown) {
                data += HexBytes("0000");
                x = 0;
            }
        }
        data += HexBytes("0001");

        const QImage decoded = Decode(bmp_writer::File(layout, width, height, data));

        QCOMPARE(decoded.format(), QImage::Format_Indexed8);
        int wrong = 0;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const int index = expected[std::size_t(row) * std::size_t(width) + std::size_t(column)];
                // The expected rows are bottom first and the picture's are top first, hence height
                // - 1 - row. A skipped pixel must be wholly clear, not merely look like the
                // background.
                wrong += decoded.pixel(column, height - 1 - row)
                    != (index == kSkipped ? qRgba(0, 0, 0, 0) : kColours[std::size_t(index)]);
            }
        QCOMPARE(wrong, 0);
    }

    // Skipped pixels take an index the data never uses; where it uses all
    // 256, the picture is 32-bit.
    void runLengthsThatSkipPixelsAndUseEveryIndex()
    {
        BmpLayout layout = bmp_writer::Layout(40, 8, 1);
        for (int i = 0; i < 256; ++i)
            layout.palette.push_back(qRgb(i, 255 - i, 0));
        QByteArray data;
        // One pixel for each index from 0 to 255, so no index is left over to stand for skipped
        // pixels. The picture is 300 wide, which leaves the last 44 undrawn.
        for (int i = 0; i < 256; ++i)
            data += HexBytes("01") + char(i);
        data += HexBytes("0001");

        const QImage decoded = Decode(bmp_writer::File(layout, 300, 1, data));

        QCOMPARE(decoded.format(), QImage::Format_ARGB32_Premultiplied);
        // Index 7 is (7, 255 - 7, 0), so drawn pixels keep their palette colour in the 32-bit
        // form, while column 299 lies past the data and is clear.
        QCOMPARE(decoded.pixel(7, 0), qRgb(7, 248, 0));
        QCOMPARE(decoded.pixel(299, 0), qRgba(0, 0, 0, 0));
    }

    void brokenRunLengthsDecodeTheSameEveryTime()
    {
        BmpLayout layout = bmp_writer::Layout(40, 8, 1);
        layout.palette = kColours;
        // Deltas far past the edges, a literal run longer than the data.
        const QByteArray file =
            bmp_writer::File(layout, 300, 200, HexBytes("0501" "0002ff05" "0302" "0002" "2050" "00ff0102"));
        const QImage first = Decode(file);
        // Leave other bytes where the next picture's memory may come from.
        for (int i = 0; i < 8; ++i) {
            // 240,000 bytes is this picture at 32 bits a pixel. The block is freed at the end of
            // each turn, so the next decode may be given it back; pixels left unset would then
            // differ between the two pictures.
            auto scribble = std::make_unique<std::uint8_t[]>(300 * 200 * 4);
            std::memset(scribble.get(), 0xab, 300 * 200 * 4);
        }
        const QImage second = Decode(file);

        QCOMPARE(second, first);
        QCOMPARE(first.pixel(299, 0), qRgba(0, 0, 0, 0));
        // The data opens with five pixels of index 1, green, at the bottom left, which is row 199
        // counted from the top. What was drawn ahead of the broken parts must be kept.
        QCOMPARE(first.pixel(0, 199), kGreen);
    }

    // OS/2 2.x's compression 3, 1-bit Modified Huffman, through the file's
    // header and palette; its data read no further than a picture can need.
    void decodesOs2Huffman_data()
    {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("compression");
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("rows"); // from the top, the palette's red for white runs, blue for black
        QTest::addColumn<QString>("reason");
        // Each row begins with a white run, so one that starts with black has w0 first. The first
        // row coded is the bottom one, and its w2 b3 appears as RRBBB in the second string.
        QTest::newRow("bottom row first") << 1 << 3 << false << 5 << 2 << "eol w2 b3 eol w0 b1 w4 rtc"
                                          << QStringList{"BRRRR", "RRBBB"} << "";
        QTest::newRow("top-down") << 1 << 3 << true << 5 << 2 << "eol w2 b3 eol w0 b1 w4 rtc"
                                  << QStringList{"RRBBB", "BRRRR"} << "";
        // Two rows of 8 pixels may take 2 x (8 + 4) bytes of data, 192 bits.
        QTest::newRow("fill bits up to the most the rows may take")
            << 1 << 3 << true << 8 << 2 << "fill158 eol w8 eol w8" << QStringList{"RRRRRRRR", "RRRRRRRR"} << "";
        // One bit more than the row above allows. There, 158 fill bits, two 12-bit end-of-line
        // codes and two 5-bit codes for eight white pixels come to exactly 192; here the last code
        // ends at bit 193.
        QTest::newRow("fill bits past the most the rows may take")
            << 1 << 3 << true << 8 << 2 << "fill159 eol w8 eol w8" << QStringList{}
            << "Huffman data ends before the last row";
        // Six white pixels in a row of five: unlike run-length data, which is clipped at the edge,
        // a run that goes too far refuses the picture.
        QTest::newRow("a broken code") << 1 << 3 << false << 5 << 2 << "eol w6 eol w5" << QStringList{}
                                       << "Huffman code runs past a row";
        QTest::newRow("at 8 bits") << 8 << 3 << false << 5 << 2 << "eol w5 eol w5" << QStringList{}
                                   << "unsupported compression (3) for 8 bits per pixel";
        // Past the most pixels it may have, refused before its data is read.
        QTest::newRow("the most pixels, 8192 x 8192, its data read")
            << 1 << 3 << false << 8192 << 8192 << "eol w8192" << QStringList{} << "Huffman data ends before the last row";
        // The same short data as the row before it, so the message tells how far the decoder got:
        // at the limit it reads and runs out of data, one row more and the size stops it.
        QTest::newRow("a row more, 8192 x 8193")
            << 1 << 3 << false << 8192 << 8193 << "eol w8192" << QStringList{} << "picture too large (8192 x 8193)";
        QTest::newRow("RLE24 at 8 bits") << 8 << 4 << false << 5 << 2 << "" << QStringList{}
                                         << "unsupported compression (4) for 8 bits per pixel";
    }

    void decodesOs2Huffman()
    {
        QFETCH(int, bitCount);
        QFETCH(int, compression);
        QFETCH(bool, topDown);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, words);
        QFETCH(QStringList, rows);
        QFETCH(QString, reason);
        BmpLayout layout = bmp_writer::Layout(64, bitCount, static_cast<std::uint32_t>(compression), topDown);
        // Entry 0 is the colour of white runs and entry 1 that of black ones. Red and blue show
        // that the file's palette is used and not a fixed white and black.
        layout.palette = {kRed, kBlue};
        const QByteArray file = bmp_writer::File(layout, width, height, huffman_writer::Encode(words));

        if (!reason.isEmpty()) {
            QCOMPARE(RefusalOf(file), reason);
            return;
        }
        const QImage decoded = Decode(file);
        QCOMPARE(decoded.format(), QImage::Format_Mono);
        QCOMPARE(ShownOnWhite(decoded), FromLetters(rows));
    }

    void refusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QList<Patch>>("patches");
        QTest::addColumn<int>("keepBytes");
        QTest::addColumn<QString>("reason");
        // Patches to a 5 x 3, 24-bit file with a 40-byte header.
        constexpr int all = -1;
        QTest::newRow("signature") << QList<Patch>{{0, 2, 0x4d42 + 1}} << all << "not a BMP file";
        QTest::newRow("empty file") << QList<Patch>{} << 0 << "file is empty";
        QTest::newRow("too short for a header") << QList<Patch>{} << 10 << "not a BMP file";
        QTest::newRow("a GIF") << QList<Patch>{{0, 4, 0x38464947}} << all << "a GIF file, not a BMP file";
        QTest::newRow("a JPEG") << QList<Patch>{{0, 4, 0xe0ffd8ff}} << all << "a JPEG file, not a BMP file";
        QTest::newRow("cut in the header") << QList<Patch>{} << 30 << "file is truncated";
        // Offsets in these rows count from the file's start: 10 is where the pixels begin, 14 the
        // header size, 18 the width, 22 the height, 26 the planes, 28 the bit count and 30 the
        // compression.
        QTest::newRow("header size") << QList<Patch>{{14, 4, 100}} << all << "unsupported header size (100 bytes)";
        QTest::newRow("planes") << QList<Patch>{{26, 2, 2}} << all << "unsupported plane count (2)";
        QTest::newRow("bit count") << QList<Patch>{{28, 2, 7}} << all << "unsupported bit count (7)";
        QTest::newRow("compression") << QList<Patch>{{30, 4, 9}} << all << "unsupported compression (9)";
        QTest::newRow("bitfields at 24 bits") << QList<Patch>{{30, 4, 3}} << all
                                              << "unsupported compression (3) for 24 bits per pixel";
        QTest::newRow("zero width") << QList<Patch>{{18, 4, 0}} << all << "bad width (0)";
        QTest::newRow("negative width") << QList<Patch>{{18, 4, -5}} << all << "bad width (-5)";
        QTest::newRow("zero height") << QList<Patch>{{22, 4, 0}} << all << "bad height (0)";
        QTest::newRow("pixels past the end") << QList<Patch>{{10, 4, 5000}} << all
                                             << "pixel data starts past the end of the file";
        // 54 bytes of headers, two whole rows of 16 bytes and 10 of the third row's 15 bytes of
        // pixels. Missing pixels are refused, unlike the missing padding in
        // lastRowMayLackItsPadding().
        QTest::newRow("rows cut short") << QList<Patch>{} << 54 + 16 * 2 + 10 << "file is truncated";
        QTest::newRow("too wide") << QList<Patch>{{18, 4, 40000000}} << all << "picture too large (40000000 x 3)";
        // Two patches for one row: neither side is out of reach alone, and it is their product
        // that goes past the limit.
        QTest::newRow("too many pixels") << QList<Patch>{{18, 4, 20000}, {22, 4, 20000}} << all
                                         << "picture too large (20000 x 20000)";
        // A negative height means rows from the top; the message gives the size without the sign.
        QTest::newRow("top-down too tall") << QList<Patch>{{22, 4, -40000000}} << all
                                           << "picture too large (5 x 40000000)";
    }

    void refusesWhatIsNoPicture()
    {
        QFETCH(QList<Patch>, patches);
        QFETCH(int, keepBytes);
        QFETCH(QString, reason);
        const BmpLayout layout;
        QByteArray file = bmp_writer::File(layout, kWidth, kHeight,
                                           bmp_writer::Rows(layout, kWidth, kHeight, std::vector<std::uint64_t>(15)));
        for (const Patch& patch : patches) {
            QByteArray value;
            // A negative value turns into its two's complement, of which the low bytes are kept:
            // -5 in 4 bytes is fb ff ff ff. The replacement is as long as what it replaces, so
            // later patches still hit their offsets.
            Put(value, static_cast<std::uint64_t>(patch.value), patch.bytes);
            file.replace(patch.offset, patch.bytes, value);
        }
        // 0 is a real length here and gives the empty file, which is why "keep it all" is written
        // as -1.
        if (keepBytes >= 0)
            file.truncate(keepBytes);

        QCOMPARE(RefusalOf(file), reason);
    }

    void refusesAnIndexedPictureWithoutPalette_data()
    {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("compression");
        QTest::newRow("8 bits") << 8 << 0;
        QTest::newRow("1 bit") << 1 << 0;
        QTest::newRow("RLE8") << 8 << 1;
    }

    void refusesAnIndexedPictureWithoutPalette()
    {
        QFETCH(int, bitCount);
        QFETCH(int, compression);
        const BmpLayout layout = bmp_writer::Layout(40, bitCount, static_cast<std::uint32_t>(compression));
        // The pixel data is valid in either form, two pixels of index 0, so the missing palette is
        // what is left to refuse.
        const QByteArray pixels = compression == 0 ? bmp_writer::Rows(layout, 2, 1, {0, 0}) : HexBytes("02000001");

        QCOMPARE(RefusalOf(bmp_writer::File(layout, 2, 1, pixels)), QString("palette is missing"));
    }

    void decodesOnlyTheEmbeddedStreamItsHeaderNames_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRgb>("shown"); // at 1,1, over white
        QImage opaque(3, 2, QImage::Format_RGB32);
        opaque.fill(kBlack);
        // Red at half alpha: premultiplied as it must be, it shows pink
        // over white; straight, it would show a stronger red.
        QImage half(3, 2, QImage::Format_ARGB32);
        half.fill(qRgba(255, 0, 0, 128));
        const QRgb pink = qRgb(255, 127, 127);
        const QByteArray png = encoded::Stream(opaque, "PNG");
        // A text chunk that claims 2 GiB in a stream of a hundred bytes.
        QByteArray hugeChunk = png.left(33);
        // The 33 bytes kept are the 8-byte signature and the whole IHDR chunk, so this chunk comes
        // right after. Its claimed length is the largest a PNG allows; adding it to an offset in
        // 32-bit signed arithmetic would overflow.
        hugeChunk += HexBytes("7fffffff" "74455874") + QByteArray(16, 'x');
        // A chunk's length, type and CRC, 4 bytes each. IEND has no data, so it is the stream's
        // last 12 bytes, and its length field is what gets patched to 1000.
        constexpr int kChunkFrame = 12;
        const QByteArray endPastTheStream = Patched(png, png.size() - kChunkFrame, 4, 1000);

        // The format and colour are fillers: the test returns after comparing the reason and does
        // not look at them.
        const auto refused = [](const QString& reason) { return std::make_tuple(reason, QImage::Format_Invalid, QRgb(0)); };
        const auto add = [](const char* name, int compression, const QByteArray& stream,
                            std::tuple<QString, QImage::Format, QRgb> outcome) {
            QTest::newRow(name) << compression << stream << std::get<0>(outcome) << std::get<1>(outcome)
                                << std::get<2>(outcome);
        };
        add("PNG", 5, png, {"", QImage::Format_RGB32, kBlack});
        add("PNG, half see-through", 5, encoded::Stream(half, "PNG"), {"", QImage::Format_ARGB32_Premultiplied, pink});
        // The result keeps 16 bits a channel and is premultiplied, so depth is not lost on the way
        // to the screen.
        add("16-bit PNG, half see-through", 5, encoded::Stream(half.convertToFormat(QImage::Format_RGBA64), "PNG"),
            {"", QImage::Format_RGBA64_Premultiplied, pink});
        // A palette's alpha comes in a chunk of its own, tRNS; the picture
        // stays a palette one, its colours straight, as Qt keeps them.
        QImage halfPalette(3, 2, QImage::Format_Indexed8);
        halfPalette.setColorTable({qRgba(255, 0, 0, 128)});
        halfPalette.fill(0);
        const QByteArray palettePng = encoded::Stream(halfPalette, "PNG");
        // Makes sure that the encoder wrote a palette and its alpha chunk. Had it stored the
        // picture in full colour instead, the row below would not test what it is named for.
        QVERIFY(palettePng.contains("PLTE") && palettePng.contains("tRNS"));
        add("palette PNG, half see-through", 5, palettePng, {"", QImage::Format_Indexed8, pink});
        add("JPEG", 4, encoded::Stream(opaque, "JPEG"), {"", QImage::Format_RGB32, kBlack});
        add("JPEG named PNG", 5, encoded::Stream(opaque, "JPEG"), refused("embedded stream is not PNG"));
        add("PNG named JPEG", 4, png, refused("embedded stream is not JPEG"));
        // The third byte is 00 where a marker's ff should be, so two matching bytes are not enough
        // to pass for a JPEG.
        add("JPEG signature cut to its first two bytes", 4, HexBytes("ffd800e000104a464946"),
            refused("embedded stream is not JPEG"));
        add("GIF named PNG", 5, HexBytes("474946383961" "030002000000" "3b"), refused("embedded stream is not PNG"));
        // Takes away the 12-byte IEND and the 8 bytes before it, so the cut falls inside an
        // earlier chunk and not between two.
        add("PNG cut short", 5, png.left(png.size() - 20), refused("embedded PNG stream is truncated"));
        add("PNG chunk longer than the stream", 5, hugeChunk, refused("embedded PNG stream is truncated"));
        add("PNG whose IEND runs past the stream", 5, endPastTheStream, refused("embedded PNG stream is truncated"));
    }

    void decodesOnlyTheEmbeddedStreamItsHeaderNames()
    {
        QFETCH(int, compression);
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        QFETCH(QImage::Format, format);
        QFETCH(QRgb, shown);
        const BmpLayout layout = bmp_writer::Layout(40, 0, static_cast<std::uint32_t>(compression));
        const QByteArray file = bmp_writer::File(layout, 3, 2, stream);

        if (!reason.isEmpty()) {
            QCOMPARE(RefusalOf(file), reason);
            return;
        }
        const QImage decoded = Decode(file);
        QCOMPARE(decoded.format(), format);
        const QRgb onWhite = ShownOnWhite(decoded).pixel(1, 1);
        // One step either way is allowed in each channel, since JPEG is lossy and half alpha is
        // rounded differently at 8 and 16 bits.
        QVERIFY2(std::abs(qRed(onWhite) - qRed(shown)) <= 1 && std::abs(qGreen(onWhite) - qGreen(shown)) <= 1
                     && std::abs(qBlue(onWhite) - qBlue(shown)) <= 1,
                 qPrintable(QString::number(onWhite, 16)));
    }

    // Every limit on both sides of its edge: the largest picture of each
    // kind that two of fit in the budget, as held with their decode's
    // work, decodes beside the one on show; one row more asks for room
    // first, until one such picture alone no longer fits, and is refused
    // before anything is allocated. A stream's own header must agree with
    // the file's, and its picture fit twice. 8K UHD rows fit twice at 16
    // and 24 bits, in palettes and run-length data, once in every other
    // kind a file stores itself but 64-bit; DCI 4K (4096 x 2160) twice in
    // every kind but 64-bit, whose pictures, held as stored, are read alone
    // at any size.
    void limitsHoldOnBothSidesOfTheirEdge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("reason"); // or kHeldAlone
        const auto tooLarge = [](int width, int height) {
            return QString("picture too large (%1 x %2)").arg(width).arg(height);
        };
        // Adds the pair of rows on either side of the first edge: at the given height the picture
        // decodes without asking for room, and one row more makes it ask.
        const auto twice = [](const char* kind, int width, int height) {
            QTest::addRow("%s, %d x %d", kind, width, height) << kind << width << height << "";
            QTest::addRow("%s, %d x %d", kind, width, height + 1) << kind << width << height + 1 << kHeldAlone;
        };
        // The pair at the second edge: the last height that still fits alone, and the next one,
        // refused by size.
        const auto once = [&](const char* kind, int width, int height) {
            QTest::addRow("%s, %d x %d", kind, width, height) << kind << width << height << kHeldAlone;
            QTest::addRow("%s, %d x %d", kind, width, height + 1) << kind << width << height + 1
                                                                  << tooLarge(width, height + 1);
        };
        // One row high, so that the side limit decides and not the memory for the pixels.
        const int widest = static_cast<int>(bmp::kMaxSidePixels);
        QTest::newRow("mono, widest") << "mono" << widest << 1 << "";
        QTest::newRow("mono, one pixel wider") << "mono" << widest + 1 << 1 << tooLarge(widest + 1, 1);
        // A row takes 23,040 bytes, so 5461 rows are 125,821,440, just below 120 MiB
        // (125,829,120), and one more is above it. The 8-bit rows at 7680 x 16,384 and the 16-bit
        // ones at 7680 x 8192 come to exactly 120 MiB.
        twice("24-bit", 7680, 5461);
        twice("8-bit", 7680, 16384);
        // Run-length data is held as stored; a paint makes at most the
        // whole picture, at 32 bits where every index is used.
        twice("RLE4, all skipped", 7680, 32699);
        // Read with the line above: up to 32,699 rows fit beside another picture, 32,700 to 32,733
        // alone, and 32,734 is refused.
        once("RLE4, all skipped", 7680, 32733);
        twice("RLE8, every index and skipped pixels", 4096, 15344);
        once("RLE8, every index and skipped pixels", 4096, 15352);
        QTest::newRow("64-bit, 1 x 1") << "64-bit" << 1 << 1 << kHeldAlone;
        QTest::newRow("64-bit, DCI 4K") << "64-bit" << 4096 << 2160 << kHeldAlone;
        // 4096 x 7680 at 8 bytes a pixel is 240 MiB, twice the 120 MiB at which the 8-bit and
        // 16-bit kinds begin to ask for room.
        once("64-bit", 4096, 7680);
        // 16-bit pixels are held as their words, two bytes each.
        twice("16-bit", 7680, 8192);
        once("16-bit", 7680, 16384);
        QTest::newRow("RLE8, every index and skipped pixels, 8K UHD")
            << "RLE8, every index and skipped pixels" << 7680 << 4320 << "";
        // 7680 x 4320 at 4 bytes is 132,710,400 bytes: more than 120 MiB, so it needs the other
        // picture given up, but well within 240.
        for (const char* kind : {"32-bit", "32-bit alpha"})
            QTest::addRow("%s, 8K UHD", kind) << kind << 7680 << 4320 << kHeldAlone;
        QTest::newRow("64-bit, 8K UHD") << "64-bit" << 7680 << 4320 << tooLarge(7680, 4320);
        // An embedded picture is not offered the room of the one on show: where it does not fit
        // twice it is refused at once, though a 32-bit BMP of this size is held alone.
        QTest::newRow("JPEG, 8K UHD, which only fits once") << "JPEG" << 7680 << 4320 << tooLarge(7680, 4320);
        // An embedded stream's own bytes count too: the picture alone fits
        // 3,413 rows, its stream the room they leave.
        QTest::newRow("16-bit PNG, 4096 x 3400") << "16-bit PNG" << 4096 << 3400 << "";
        QTest::newRow("16-bit PNG, 4096 x 3413, no room for its stream")
            << "16-bit PNG" << 4096 << 3413 << "embedded PNG stream is too large";
        QTest::newRow("16-bit PNG, 4096 x 3414") << "16-bit PNG" << 4096 << 3414 << "picture too large (4096 x 3414)";
        QTest::newRow("JPEG declaring a huge picture") << "JPEG" << 30000 << 30000 << "picture too large (30000 x 30000)";
        // Its coefficients bound a progressive JPEG well below a baseline
        // one, which Qt is then given and shows, though cut short.
        QTest::newRow("progressive JPEG past its coefficients' room")
            << "progressive JPEG" << 4096 << 6000 << "picture too large (4096 x 6000)";
        QTest::newRow("baseline JPEG of the same size") << "JPEG" << 4096 << 6000 << "";
        // So do a sequential one's where libjpeg keeps them for later
        // scans: where a scan carries fewer components than the frame.
        QTest::newRow("CMYK JPEG, first scan one component of four")
            << "CMYK JPEG, first scan one component" << 7680 << 4000 << "picture too large (7680 x 4000)";
        QTest::newRow("JPEG, a scan a component, 4096 x 4384") << "JPEG, a scan a component" << 4096 << 4384 << "";
        // Eight rows more than the line above, the height of one JPEG block, as coefficients are
        // kept in whole blocks. The same size in one scan passes in the next row.
        QTest::newRow("JPEG, a scan a component, 4096 x 4392")
            << "JPEG, a scan a component" << 4096 << 4392 << "picture too large (4096 x 4392)";
        QTest::newRow("JPEG, one scan, 4096 x 4392") << "JPEG, one scan" << 4096 << 4392 << "";
        QTest::newRow("progressive JPEG, DCI 4K, most scans") << "most scans" << 4096 << 2160 << "";
        // The limit in the message is the share of pixels at this size, 30 scans, and not the
        // fixed 32 that the small picture in the next row meets.
        QTest::newRow("progressive JPEG, DCI 4K, a scan more") << "a scan more than most" << 4096 << 2160
                                                              << "embedded JPEG has too many scans (more than 30)";
        QTest::newRow("progressive JPEG, a scan more") << "a scan more" << 16 << 16
                                                       << "embedded JPEG has too many scans (more than 32)";
        QTest::newRow("PNG of another size than its header") << "PNG 4 wide" << 3 << 2
                                                             << "embedded PNG is 4 x 2, its header says 3 x 2";
        QTest::newRow("JPEG of another size than its header") << "JPEG 5 wide" << 3 << 2
                                                              << "embedded JPEG is 5 x 2, its header says 3 x 2";
        QTest::newRow("JPEG with two colour components") << "JPEG of 2 components" << 3 << 2
                                                         << "embedded JPEG has 2 colour components";
    }

    void limitsHoldOnBothSidesOfTheirEdge()
    {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, reason);
        // The expected reason decides how much to build: a picture refused by size is judged from
        // its headers, so its stream need not be complete.
        const Fixture fixture = LimitFixture(kind, width, height, !reason.startsWith("picture too large"));
        PaddedSource source(fixture);
        // Thrown by the callback below. It is a type of its own, unrelated to bmp::Error, so that
        // the handlers can tell "asked for room" from "refused".
        struct RoomAsked {};

        try {
            // Asked for room, it decodes no further: its picture is never made.
            const bmp::Picture decoded = bmp::DecodePicture(source, {}, bmp::RowOrder::TopDown, [] { throw RoomAsked{}; });
            // Reaching this line means that no room was asked for and nothing was refused, so the
            // row must expect the empty reason. Each of the three ways out compares its own
            // outcome with it.
            QCOMPARE(QString(), reason);
            QCOMPARE(decoded.size(), QSize(width, height));
        } catch (const RoomAsked&) {
            QCOMPARE(kHeldAlone, reason);
        } catch (const bmp::Error& error) {
            QCOMPARE(QString(error.what()), reason);
        }
    }

    // What an embedded stream may make Qt's readers do is bounded before
    // they see it: what they do not need for the pixels never reaches them,
    // and what would cost them dearly is refused.
    void boundsWhatAStreamMakesQtDo_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        QImage pixels(3, 2, QImage::Format_RGB32);
        pixels.fill(kRed);
        const QByteArray png = encoded::Stream(pixels, "PNG"), jpeg = encoded::Stream(pixels, "JPEG");
        const auto segments = [&](std::uint8_t marker, int count) {
            // A length of ffff counts its own two bytes, so 65,533 bytes follow and a segment
            // takes 65,537 with its marker. They go in at offset 2, right after the start-of-image
            // marker.
            QByteArray segment = QByteArray(1, '\xff') + char(marker) + HexBytes("ffff") + QByteArray(0xffff - 2, 'x');
            return QByteArray(jpeg).insert(2, segment.repeated(count));
        };
        const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));

        QTest::newRow("PNG behind text that inflates to 8 MB, twice")
            << 5 << png_chunks::WithChunks(png, png_chunks::TextBomb(8 << 20).repeated(2)) << "";
        // The chunk is 4 bytes of length, 4 of type and 3 of data, so its CRC starts at 11 and is
        // set to 0. The explicit size of 3 keeps the zero byte inside the text.
        QTest::newRow("PNG behind ancillary chunks whose CRCs are wrong")
            << 5 << png_chunks::WithChunks(png, Patched(png_chunks::Chunk("tEXt", QByteArray("a\0b", 3)), 11, 4, 0).repeated(500)) << "";
        // 1024 added chunks and the PNG's own go past the limit by count, though together they
        // hold little data.
        QTest::newRow("PNG in more chunks than a picture its size needs")
            << 5 << png_chunks::WithChunks(png, png_chunks::Chunk("tEXt", QByteArray("a\0b", 3)).repeated(1024))
            << "embedded PNG has too many chunks (more than 1024)";
        QTest::newRow("PNG with more metadata than allowed")
            << 5 << png_chunks::WithChunks(png, png_chunks::Chunk("tEXt", QByteArray(1 << 20, 'a')).repeated(6))
            << "embedded PNG has too much metadata (more than 5 MiB)";
        // What a profile inflates to is metadata too.
        const QByteArray fourMiBProfile = png_chunks::Iccp(QByteArray(4 << 20, 'p'));
        // A tEXt chunk is a keyword, a zero byte and the text; the counts below are for the text
        // part alone.
        const auto text = [](int bytes) { return png_chunks::Chunk("tEXt", QByteArray("a\0", 2) + QByteArray(bytes, 'a')); };
        // The 16 KiB taken off leave room for what the profile takes in compressed form and for
        // the chunks' small fields. The next row leaves them in, and 4 MiB and 1 MiB then no
        // longer fit in 5.
        QTest::newRow("PNG whose profile and text just fit the metadata")
            << 5 << png_chunks::WithChunks(png, fourMiBProfile + text((1 << 20) - (16 << 10))) << "";
        QTest::newRow("PNG whose profile and text do not")
            << 5 << png_chunks::WithChunks(png, fourMiBProfile + text(1 << 20))
            << "embedded PNG has too much metadata (more than 5 MiB)";
        // The order is turned round: the text is counted first and leaves less than 4 MiB, so the
        // limit is met while the profile is being inflated.
        QTest::newRow("PNG whose profile inflates past the metadata left")
            << 5 << png_chunks::WithChunks(png, text((1 << 20) + (16 << 10)) + fourMiBProfile)
            << "embedded PNG has too much metadata (more than 5 MiB)";
        // A PNG's image data may run to twice its raw rows and a block of
        // our reading more; here the raw rows, stored, then empty stored
        // blocks to fill it to that.
        const auto be32 = [](quint32 value) {
            QByteArray bytes;
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char(value >> shift & 0xff);
            return bytes;
        };
        QByteArray rawRows;
        // A row is its filter byte and three pixels of three bytes, 10 bytes, so the two rows are
        // 20.
        for (int y = 0; y < 2; ++y)
            rawRows += QByteArray(1, '\0') + HexBytes("ff0000").repeated(3); // no filter, red
        const qsizetype mostData = 2 * rawRows.size() + qsizetype(bmp::StreamBytes::kBlockBytes);
        // A stored block of length 0 that is not the last: a header byte, the length 0000 and its
        // complement ffff. It makes the data 5 bytes longer and adds nothing to what it inflates
        // to.
        const QByteArray emptyStoredBlock = HexBytes("000000ffff");
        // zlib's header; a stored block: its length, little-endian, and its complement.
        QByteArray zlib = HexBytes("7801") + char(0) + char(rawRows.size()) + char(0) + char(~rawRows.size()) + char(0xff);
        zlib += rawRows;
        // What is left after the bytes so far, the final empty block and the 4-byte checksum. It
        // must be a multiple of 5 to be filled with whole blocks, which the next line checks in
        // case the block size is ever changed.
        const qsizetype filler = mostData - zlib.size() - emptyStoredBlock.size() - 4;
        QCOMPARE(filler % emptyStoredBlock.size(), 0);
        zlib += emptyStoredBlock.repeated(filler / emptyStoredBlock.size()) + HexBytes("010000ffff");
        // The checksum is of the inflated bytes, so the empty blocks do not enter into it; zlib
        // stores it high byte first at the end.
        zlib += be32(
            adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rawRows.constData()), uInt(rawRows.size())));
        QCOMPARE(zlib.size(), mostData);
        // 3 x 2, 8-bit RGB.
        const QByteArray pngHead = QByteArray("\x89PNG\r\n\x1a\n", 8)
            + png_chunks::Chunk("IHDR", be32(3) + be32(2) + HexBytes("0802000000"));
        const QByteArray pngEnd = png_chunks::Chunk("IEND", {});
        QTest::newRow("PNG holding as much data as its pixels may need")
            << 5 << pngHead + png_chunks::Chunk("IDAT", zlib) + pngEnd << "";
        // The extra byte is in an IDAT chunk of its own, so the bound has to count the image data
        // over all such chunks together.
        QTest::newRow("PNG holding a byte more")
            << 5 << pngHead + png_chunks::Chunk("IDAT", zlib) + png_chunks::Chunk("IDAT", QByteArray(1, '\0')) + pngEnd
            << "embedded PNG holds more data than its pixels need";
        // A JPEG's entropy-coded data may be 32 bytes a pixel; bytes past a
        // scan's last block libjpeg skips with a warning.
        const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
        // The scan header's length is two bytes, high one first, and counts itself; adding it to
        // the place after the marker gives the first coded byte. The casts to uchar keep bytes
        // above 0x7f from turning negative.
        const qsizetype entropyStart = lastScan + 2 + ((uchar(jpeg[lastScan + 2]) << 8) | uchar(jpeg[lastScan + 3]));
        const qsizetype entropy = jpeg.size() - 2 - entropyStart;
        const qsizetype mostEntropy = 3 * 2 * qsizetype(bmp::kMaxJpegBytesPerPixel);
        // With a single scan, the bytes from entropyStart to the end marker are all the coded data
        // there is, which the sums here rely on.
        QCOMPARE(jpeg.count(QByteArray("\xff\xda", 2)), 1);
        QVERIFY(entropy < mostEntropy);
        // Filled up with zeros just ahead of the 2-byte end marker, to 3 x 2 x 32 = 192 bytes.
        // Zeros cannot be taken for a marker, which would begin with ff.
        QTest::newRow("JPEG holding as much data as its pixels may need")
            << 4 << QByteArray(jpeg).insert(jpeg.size() - 2, QByteArray(mostEntropy - entropy, '\0')) << "";
        QTest::newRow("JPEG holding a byte more")
            << 4 << QByteArray(jpeg).insert(jpeg.size() - 2, QByteArray(mostEntropy - entropy + 1, '\0'))
            << "embedded JPEG holds more data than its pixels need";
        QTest::newRow("JPEG behind comments and EXIF, 3 MB of them") << 4 << segments(0xfe, 24) + segments(0xe1, 24).mid(2) << "";
        // 81 segments of 65,537 bytes are 5,308,497, past the 5,242,880 of 5 MiB.
        QTest::newRow("JPEG with more metadata than allowed")
            << 4 << segments(0xfe, 81) << "embedded JPEG has too much metadata (more than 5 MiB)";
        const qsizetype scan = jpeg.indexOf(QByteArray("\xff\xda", 2));
        // A frame header whose length covers just itself, put ahead of the real one, so there is
        // no size to read in the first one met.
        QTest::newRow("JPEG with an empty frame header")
            << 4 << QByteArray(jpeg).insert(frame, HexBytes("ffc00002")) << "embedded JPEG stream has no frame header";
        QTest::newRow("JPEG with an empty scan header")
            << 4 << QByteArray(jpeg).insert(scan, HexBytes("ffda0002")) << "cannot decode the embedded JPEG stream";
        // Changes the second byte of the frame marker from c0 to c9, the marker for arithmetic
        // coding; the rest of the stream is left as it was.
        QTest::newRow("arithmetic-coded JPEG") << 4 << Patched(jpeg, frame + 1, 1, 0xc9) << "embedded JPEG is arithmetic-coded";
    }

    void boundsWhatAStreamMakesQtDo()
    {
        QFETCH(int, compression);
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        const QByteArray file = EmbeddedFile(compression, 3, 2, stream);

        if (!reason.isEmpty()) {
            QCOMPARE(RefusalOf(file), reason);
            return;
        }
        // As the stream shows with nothing around its pixels.
        QImage pixels(3, 2, QImage::Format_RGB32);
        pixels.fill(kRed);
        // Compared with a decode of the bare stream and not with pure red, as a JPEG's colours
        // need not come back exactly. What surrounds the pixels must make no difference at all.
        const QByteArray plain = encoded::Stream(pixels, compression == 5 ? "PNG" : "JPEG");
        QCOMPARE(Decode(file), Decode(EmbeddedFile(compression, 3, 2, plain)));
    }

    // What a stream costs Qt's reader is bounded before it sees a byte. At
    // DCI 4K: a progressive JPEG of noise at the best quality plays as
    // Qt's encoder writes it, and is refused with twice its scans, which
    // take seconds here on a busy machine; a 16-bit PNG plays stored
    // without compression, which its reader copies, and is refused
    // compressed where it is noise, which its reader decodes byte by byte.
    void boundsWhatAStreamCosts_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        // Words of a linear congruential generator: noise, but not so
        // wholly that deflate stores it rather than code it.
        const auto noise = [](QImage::Format format) {
            QImage image(4096, 2160, format);
            std::uint32_t state = 1;
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
                // Fills whole rows in 32-bit words, one a pixel for RGB32 and two for RGBA64. The
                // state is kept from row to row, so rows do not repeat each other.
                std::generate(row, row + image.bytesPerLine() / 4, [&] { return state = state * 1664525 + 1013904223; });
            }
            return image;
        };
        const QByteArray progressive = encoded::Stream(noise(QImage::Format_RGB32), "JPEG", true, 100);
        QTest::newRow("JPEG of noise, 10 scans") << 4 << progressive << "";
        // The same stream with its scans doubled: within the 30 scans allowed at this size, so it
        // is the cost of decoding and not the count that refuses it.
        QTest::newRow("JPEG of noise, 20 scans") << 4 << encoded::WithScans(progressive, 20)
                                                 << "embedded JPEG would take too long to decode";
        QImage deep(4096, 2160, QImage::Format_RGBA64);
        deep.fill(kBlue);
        constexpr int kStored = 100, kFastest = 80; // Qt's qualities for zlib's levels 0 and 1
        QTest::newRow("16-bit PNG, stored") << 5 << encoded::Stream(deep, "PNG", false, kStored) << "";
        QTest::newRow("16-bit PNG of noise") << 5 << encoded::Stream(noise(QImage::Format_RGBA64), "PNG", false, kFastest)
                                             << "embedded PNG would take too long to decode";
    }

    void boundsWhatAStreamCosts()
    {
        QFETCH(int, compression);
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        const QByteArray file = EmbeddedFile(compression, 4096, 2160, stream);

        if (!reason.isEmpty()) {
            QCOMPARE(RefusalOf(file), reason);
            return;
        }
        // Just the size is compared: these rows are about a stream being let through, and its
        // colours are checked by other tests.
        QCOMPARE(Decode(file).size(), QSize(4096, 2160));
    }

    // The bound on both sides of its edge, with what converting the colours
    // of a 16-bit picture adds.
    void streamWorkStopsAtItsBound_data()
    {
        QTest::addColumn<std::uint64_t>("work");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("refused");
        const QByteArray profile("of no kind"); // converted through a matrix, were it one
        // The bound itself is still allowed; the row after it, one more, is the first refused.
        QTest::newRow("at the bound") << bmp::kMaxStreamWork << false << QByteArray() << false;
        QTest::newRow("past it") << bmp::kMaxStreamWork + 1 << false << QByteArray() << true;
        // The picture is a single pixel, so converting its colours adds the cost per pixel exactly
        // once and brings the sum to the bound. The 16-bit rows do the same with their own,
        // separate cost.
        QTest::newRow("8-bit converted") << bmp::kMaxStreamWork - bmp::kConversionWorkPerPixel << false << profile << false;
        QTest::newRow("16-bit converted") << bmp::kMaxStreamWork - bmp::kDeepConversionWorkPerPixel << true << profile << false;
        QTest::newRow("16-bit converted, past it")
            << bmp::kMaxStreamWork - bmp::kDeepConversionWorkPerPixel + 1 << true << profile << true;
    }

    void streamWorkStopsAtItsBound()
    {
        QFETCH(std::uint64_t, work);
        QFETCH(bool, deep);
        QFETCH(QByteArray, profile);
        QFETCH(bool, refused);
        bmp::Header header;
        // With one pixel, the costs counted per pixel are added as they stand, which is what the
        // sums in the rows assume.
        header.width = header.height = 1;
        header.compression = bmp::Compression::Png;
        bmp::EmbeddedStream stream;
        stream.work = work;
        stream.deep = deep;

        QString reason;
        try {
            // Called directly with a made-up amount of work, so the edge can be hit to the unit
            // without a stream that costs so much. If nothing is thrown, reason stays empty.
            bmp::CheckStreamWork(stream, header, {profile, bmp::Intent::Perceptual}, {});
        } catch (const bmp::Error& error) {
            reason = error.what();
        }
        QCOMPARE(reason, refused ? QString("embedded PNG would take too long to decode") : QString());
    }

    void lastRowMayLackItsPadding()
    {
        const BmpLayout layout;
        std::vector<std::uint64_t> values;
        QImage expected(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb colour = kColours[static_cast<std::size_t>(KnownIndex(x, y, 4))];
                values.push_back(colour & 0xffffff);
                expected.setPixel(x, y, colour);
            }
        QByteArray file = bmp_writer::File(layout, kWidth, kHeight, bmp_writer::Rows(layout, kWidth, kHeight, values));
        // A row is 15 bytes of pixels and 1 of padding, so the file loses one byte that carries no
        // colour. Decode() passes a buffer of exactly that size, so reading the full 16 bytes of
        // the last row would go past its end.
        file.chop(1);

        QCOMPARE(ShownOnWhite(Decode(file)), expected);
    }
};

// Runs without a window system, which QImage does not need. The moc output is included after it
// because the class with Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestBmpDecoder)
#include "tst_decoder.moc"
