// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/picture_file.h"
#include "tests/support/bmp_writer.h"

#if defined(__SANITIZE_ADDRESS__)
#define TIVRANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIVRANE_UNDER_ASAN 1
#endif
#endif

namespace {

QString ReasonFor(const std::string& fileName)
{
    try {
        services::ReadPicture(fileName);
    } catch (const services::PictureError& error) {
        return error.what();
    }
    return "(read)";
}

QString Report(const QString& reason)
{
    return R"(cannot open picture "Pic1001.bmp" in )" + QDir::currentPath() + ": " + reason;
}

// A 24-bit BMP whose headers declare width x height, the file as long as
// they say but sparse, so it costs no disk.
void WriteSparseFrame(const char* name, int width, int height)
{
    const BmpLayout layout;
    const QByteArray headers = bmp_writer::File(layout, width, height, QByteArray());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(headers) == headers.size());
    const qint64 rows = qint64((width * 3 + 3) / 4 * 4) * height;
    QVERIFY(file.resize(headers.size() + rows));
}

// ReadPicture's report in a child process whose address space may grow by
// at most `room` bytes more.
QString ReasonWithRoomFor(qint64 room)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        long pages = 0;
        QFile statm("/proc/self/statm");
        if (statm.open(QIODevice::ReadOnly))
            pages = statm.readAll().split(' ').first().toLong();
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(room);
        const rlimit capped{limit, limit};
        ::setrlimit(RLIMIT_AS, &capped);
        const QByteArray reason = ReasonFor("Pic1001.bmp").toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], reason.constData(), reason.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? QString::fromUtf8(said) : "(child died)";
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
        QTest::newRow("large 24-bit, more rows than one read takes") << QSize(300, 1100) << QImage::Format_BGR888 << false;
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

        const services::Picture picture = services::ReadPicture("Pic1001.bmp");

        QCOMPARE(picture->format(), format);
        QCOMPARE(picture->convertToFormat(QImage::Format_RGB32), expected);
    }

    // Every row must answer at once: a FIFO or device that blocked the open
    // or the read would hold the test until CTest's timeout fails it.
    void namesTheFileTheFolderAndTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "no such file";
        QTest::newRow("a folder") << "is a directory";
        QTest::newRow("a FIFO") << "not a regular file";
        QTest::newRow("a socket") << "not a regular file";
        QTest::newRow("a device") << "not a regular file";
        QTest::newRow("empty") << "file is empty";
        QTest::newRow("a PNG by another name") << "not a BMP file";
        QTest::newRow("truncated") << "file is truncated";
        QTest::newRow("unreadable") << "permission denied";
    }

    void namesTheFileTheFolderAndTheReason()
    {
        QFETCH(QString, reason);
        const QString row = QTest::currentDataTag();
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
    }

    // The headers are read first: a file that declares more than we decode
    // is refused at the cost of its headers, and memory that runs out on a
    // picture we would decode is a refusal too.
    void readsByTheHeadersMeasure_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("reason");
        QTest::newRow("declared past our limits") << 30000 << 30000 << "picture too large (30000 x 30000)";
        QTest::newRow("within our limits, past the memory") << 8000 << 8000 << "out of memory";
    }

    void readsByTheHeadersMeasure()
    {
#ifdef TIVRANE_UNDER_ASAN
        QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, reason);
        WriteSparseFrame("Pic1001.bmp", width, height);

        QCOMPARE(ReasonWithRoomFor(64 << 20), Report(reason));
    }

    void cleanup()
    {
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
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picture_file.moc"
