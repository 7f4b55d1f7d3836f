// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "services/bmp/decoder.h"
#include "services/bmp/header.h"
#include "services/bmp/shown_part.h"
#include "services/services.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"
#include "tests/support/png_chunks.h"
#include "tests/support/sanitizer.h"

namespace {

QString ReasonFor(const std::string& fileName)
{
    try {
        services::OpenPicture(fileName);
    } catch (const services::PictureError& error) {
        return error.what();
    }
    return "(read)";
}

QString Report(const QString& reason)
{
    return R"(cannot open picture "Pic1001.bmp" in )" + QDir::currentPath() + ": " + reason;
}

// A file of headers and pixel data, then a sparse tail of zeros, so that
// it costs no disk.
void WriteSparse(const char* name, const QByteArray& start, qint64 tail)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(start) == start.size());
    QVERIFY(file.resize(start.size() + tail));
}

// A frame whose headers leave the size of their pixel data unsaid, so
// that it runs to the end of the file.
QByteArray WithoutImageSize(QByteArray file)
{
    constexpr int kImageSizeField = 34;
    file.replace(kImageSizeField, 4, QByteArray(4, '\0'));
    return file;
}

QImage Filled(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(Qt::red);
    return image;
}

// Under qemu-user a limit the reader sets on its address space would be
// the emulator's, and QProcess starts nothing there: the emulator refuses
// the clone that hands it a pidfd.
#ifdef TIVRANE_EMULATOR
#define SKIP_UNDER_EMULATOR() \
    QSKIP("under " TIVRANE_EMULATOR " the reader's address-space limit would be the emulator's, and Qt starts" \
          " no process there")
#else
#define SKIP_UNDER_EMULATOR()
#endif

// OpenPicture's report from a process of its own whose address space may
// grow by at most `room` bytes more, `held` of them taken first by the
// frame on show.
QString ReasonWithRoomFor(qint64 room, qint64 held)
{
    QProcess reader;
    reader.start(TIVRANE_READ_CAPPED, {QString::number(room), QString::number(held), "Pic1001.bmp"});
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return "(reader died)";
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }

    // Small pictures are decoded; rows of large 24- and 8-bit ones are read
    // straight into the picture, bottom-up or top-down.
    void readsAFrameFromTheCurrentFolder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("topDown");
        QTest::newRow("small") << QSize(3, 2) << QImage::Format_RGB32 << false;
        QTest::newRow("large 24-bit, bottom-up") << QSize(300, 1100) << QImage::Format_BGR888 << false;
        QTest::newRow("large 24-bit, top-down") << QSize(700, 500) << QImage::Format_BGR888 << true;
        QTest::newRow("large 8-bit, last row without padding") << QSize(701, 500) << QImage::Format_Indexed8 << false;
    }

    void readsAFrameFromTheCurrentFolder()
    {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, topDown);
        const int bits = format == QImage::Format_Indexed8 ? 8 : 24;
        BmpLayout layout = bmp_writer::Layout(40, bits, 0, topDown);
        std::vector<std::uint64_t> values;
        QImage expected(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int index = (x * 7 + y * 3) & 0xff;
                const QRgb colour = qRgb(index, 255 - index, (x ^ y) & 0xff);
                if (bits == 8) {
                    values.push_back(static_cast<std::uint64_t>(index));
                    expected.setPixel(x, y, qRgb(index, 255 - index, 0));
                } else {
                    values.push_back(colour & 0xffffff);
                    expected.setPixel(x, y, colour);
                }
            }
        for (int i = 0; bits == 8 && i < 256; ++i)
            layout.palette.push_back(qRgb(i, 255 - i, 0));
        QFile file("Pic1001.bmp");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bmp_writer::File(layout, size.width(), size.height(),
                                    bmp_writer::Rows(layout, size.width(), size.height(), values)));
        if (bits == 8)
            QVERIFY(file.resize(file.size() - 3));
        file.close();

        const services::Picture picture = services::OpenPicture("Pic1001.bmp");

        QCOMPARE(picture->pixels.format(), format);
        // Rows read straight come in the file's own order, for the window
        // to turn.
        const bool readStraight = format != QImage::Format_RGB32;
        QCOMPARE(picture->rows == bmp::Rows::BottomUp, readStraight && !topDown);
        QCOMPARE(bmp::Settled(*picture).convertToFormat(QImage::Format_RGB32), expected);
    }

    // Every row must answer at once: a FIFO or device that blocked the open
    // or the read would hold the test until CTest's timeout fails it.
    void namesTheFileTheFolderAndTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("missing") << "no such file" << "missing";
        QTest::newRow("a folder") << "is a directory" << "a folder";
        QTest::newRow("a FIFO") << "not a regular file" << "a FIFO";
        QTest::newRow("a socket") << "not a regular file" << "a socket";
        QTest::newRow("a device") << "not a regular file" << "a device";
        QTest::newRow("empty") << "file is empty" << "empty";
        QTest::newRow("a PNG by another name") << "a PNG file, not a BMP file" << "a PNG by another name";
        QTest::newRow("truncated") << "file is truncated" << "truncated";
        QTest::newRow("unreadable") << "permission denied" << "unreadable";
        QTest::newRow("under another program's write lease") << "held by another program" << "under another program's write lease";
    }

    void namesTheFileTheFolderAndTheReason()
    {
        QFETCH(QString, reason);
        QFETCH(QString, fixture);
        const QString& row = fixture;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (row == "a folder") {
            QVERIFY(QDir().mkdir("Pic1001.bmp"));
        } else if (row == "a FIFO") {
            QCOMPARE(::mkfifo("Pic1001.bmp", 0600), 0);
        } else if (row == "a socket") {
            m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, "Pic1001.bmp");
            QCOMPARE(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::listen(m_socket, 1), 0);
        } else if (row == "a device") {
            QVERIFY(QFile::link("/dev/zero", "Pic1001.bmp"));
        } else if (row == "empty") {
            QFile empty("Pic1001.bmp");
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (row == "a PNG by another name") {
            QVERIFY(image.save("Pic1001.bmp", "PNG"));
        } else if (row == "under another program's write lease") {
            QVERIFY(image.save("Pic1001.bmp", "BMP"));
            // The lease's holder hears of the open as SIGIO, which would end it.
            std::signal(SIGIO, SIG_IGN);
            m_lease = ::open("Pic1001.bmp", O_RDWR);
            QCOMPARE(::fcntl(m_lease, F_SETLEASE, F_WRLCK), 0);
        } else if (row == "truncated" || row == "unreadable") {
            QVERIFY(image.save("Pic1001.bmp", "BMP"));
            if (row == "truncated")
                QVERIFY(QFile::resize("Pic1001.bmp", 100));
            else if (geteuid() == 0)
                QSKIP("root reads any file");
            else
                QVERIFY(QFile::setPermissions("Pic1001.bmp", QFileDevice::WriteOwner));
        }

        QCOMPARE(ReasonFor("Pic1001.bmp"), Report(reason));
    }

    void aNameWithAFolderIsReportedAsGiven()
    {
        QCOMPARE(ReasonFor("./Pic1001.bmp"), QString(R"(cannot open picture "./Pic1001.bmp": no such file)"));
        // The name goes into the sentence as it is, never read as one of
        // the sentence's own places.
        QCOMPARE(ReasonFor("./%2%1.bmp"), QString(R"(cannot open picture "./%2%1.bmp": no such file)"));
    }

    // The headers are read first, and only what the picture they declare
    // can need: a file that declares more than we decode is refused at the
    // cost of its headers, one that holds more than its picture needs is
    // read no further, and the largest frames of every costly kind read
    // with a frame of their kind on show beside them within the budget and
    // a little more, under 300 MB with the program's own.
    void readsByTheHeadersMeasure_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<qint64>("tail");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<qint64>("held");
        QTest::addColumn<QString>("reason");
        constexpr qint64 kMiB = 1 << 20;
        constexpr qint64 kSmallRoom = 64 * kMiB;
        constexpr qint64 kFrameRoom = qint64(bmp::kMemoryBudget) + 16 * kMiB;
        const BmpLayout rgb;
        const auto headers = [&](const BmpLayout& layout, int width, int height) {
            return bmp_writer::File(layout, width, height, QByteArray());
        };
        const auto rows = [](int width, int height, int bits) { return qint64((width * bits + 31) / 32 * 4) * height; };
        BmpLayout rle8 = bmp_writer::Layout(40, 8, 1);
        for (int i = 0; i < 256; ++i)
            rle8.palette.push_back(qRgb(i, i, i));
        QByteArray everyIndex;
        for (int i = 0; i < 256; ++i)
            everyIndex += QByteArray("\x01", 1) + char(i);
        everyIndex += QByteArray("\x00\x01", 2);
        const BmpLayout png = bmp_writer::Layout(40, 0, 5), jpeg = bmp_writer::Layout(40, 0, 4);
        const QByteArray onePixelPng = encoded::Stream(QImage(1, 1, QImage::Format_RGB32), "PNG");

        QTest::newRow("declared past our limits") << headers(rgb, 30000, 30000) << rows(30000, 30000, 24)
                                                  << kSmallRoom << qint64(0) << "picture too large (30000 x 30000)";
        QTest::newRow("within our limits, past the memory") << headers(rgb, 4096, 2048) << rows(4096, 2048, 24)
                                                            << 48 * kMiB << 32 * kMiB << "out of memory";
        QTest::newRow("RLE8 of one pixel before 900 MB of zeros")
            << WithoutImageSize(bmp_writer::File(rle8, 1, 1, QByteArray(2, '\0'))) << 900 * kMiB << kSmallRoom
            << qint64(0) << "";
        QTest::newRow("PNG of one pixel before 900 MB of zeros")
            << WithoutImageSize(bmp_writer::File(png, 1, 1, onePixelPng)) << 900 * kMiB << kSmallRoom << qint64(0) << "";
        QTest::newRow("JPEG of one pixel before 900 MB of zeros")
            << WithoutImageSize(bmp_writer::File(jpeg, 1, 1, encoded::Stream(QImage(1, 1, QImage::Format_RGB32), "JPEG")))
            << 900 * kMiB << kSmallRoom << qint64(0) << "";
        QTest::newRow("PNG behind 60 chunks of text that inflate to 8 MB each")
            << bmp_writer::File(png, 1, 1, png_chunks::WithChunks(onePixelPng, png_chunks::TextBomb(8 << 20).repeated(60)))
            << qint64(0) << kSmallRoom << qint64(0) << "";
        QTest::newRow("16-bit PNG whose picture Qt finds no room for")
            << bmp_writer::File(png, 2048, 2048, encoded::Stream(Filled(2048, 2048, QImage::Format_RGBA64), "PNG"))
            << qint64(0) << 24 * kMiB << qint64(0) << "out of memory";
        // Held alone: the one on show is given up before it is read.
        QTest::newRow("largest 64-bit frame") << headers(bmp_writer::Layout(40, 64), 4096, 7680)
                                              << rows(4096, 7680, 64) << kFrameRoom << qint64(0) << "";
        QTest::newRow("largest 24-bit frame") << headers(rgb, 7680, 5461) << rows(7680, 5461, 24) << kFrameRoom
                                              << rows(7680, 5461, 24) << "";
        QTest::newRow("largest RLE8 frame, every index and skipped pixels")
            << bmp_writer::File(rle8, 4096, 6733, everyIndex) << qint64(0) << kFrameRoom << rows(4096, 6733, 32) << "";
        QTest::newRow("largest 16-bit PNG")
            << bmp_writer::File(png, 4096, 3400, encoded::Stream(Filled(4096, 3400, QImage::Format_RGBA64), "PNG"))
            << qint64(0) << kFrameRoom << rows(4096, 3400, 64) << "";
        QTest::newRow("largest progressive JPEG, most scans")
            << bmp_writer::File(jpeg, 4096, 5500,
                                encoded::WithScans(encoded::Stream(Filled(4096, 5500, QImage::Format_RGB32), "JPEG", true),
                                                   int(bmp::kMaxJpegScanPixels / (4096 * 5500))))
            << qint64(0) << kFrameRoom << rows(4096, 5500, 32) << "";
    }

    void readsByTheHeadersMeasure()
    {
#ifdef TIVRANE_UNDER_ASAN
        QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif
        SKIP_UNDER_EMULATOR();
        QFETCH(QByteArray, start);
        QFETCH(qint64, tail);
        QFETCH(qint64, room);
        QFETCH(qint64, held);
        QFETCH(QString, reason);
        WriteSparse("Pic1001.bmp", start, tail);

        QCOMPARE(ReasonWithRoomFor(room, held), reason.isEmpty() ? QString("(read)") : Report(reason));
    }

    // A file of the kernel's, which says it is empty; calls a signal
    // interrupts, made again; a folder whose path was never known.
    void saysWhatTheSystemLeavesUnsaid_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("report");
        const QString reader = TIVRANE_READ_CAPPED, room = QString::number(64 << 20);
        QTest::newRow("/proc") << QStringList{reader, room, "0", "/proc/self/status"}
                               << R"(cannot open picture "/proc/self/status": a file of the kernel's, which gives no size)";
        QTest::newRow("interrupted open and fstat")
            << QStringList{"strace", "-qq", "-o", "/dev/null", "-P", "Pic1001.bmp", "-e",
                           "inject=openat,fstat,newfstatat,statx:error=EINTR:when=1",
                           reader, room, "0", "Pic1001.bmp"}
            << "(read)";
        QTest::newRow("started in a folder already deleted")
            << QStringList{"sh", "-c", R"(mkdir gone && cd gone && rmdir ../gone && exec "$0" "$@")", reader, room, "0",
                           "Pic1001.bmp"}
            << R"(cannot open picture "Pic1001.bmp" in a folder whose path cannot be read: no such file)";
    }

    void saysWhatTheSystemLeavesUnsaid()
    {
        SKIP_UNDER_EMULATOR();
        QFETCH(QStringList, command);
        QFETCH(QString, report);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save("Pic1001.bmp", "BMP"));
        QProcess process;
        process.start(command.takeFirst(), command);
        QVERIFY(process.waitForFinished(30000));

        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), report);
    }

    void cleanup()
    {
        if (m_lease >= 0)
            ::close(m_lease);
        m_lease = -1;
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        QFile::setPermissions("Pic1001.bmp", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove("Pic1001.bmp");
        QDir().rmdir("Pic1001.bmp");
    }

private:
    QTemporaryDir m_folder;
    int m_socket = -1;
    int m_lease = -1;
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picture_file.moc"
