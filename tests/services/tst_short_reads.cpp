// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The frame reader under a kernel that fills less than it is asked for, as
// it may for any read: this binary's own preadv (which the reader's calls
// reach, the program's being defined before the C library's) fills at most
// a few bytes of the first buffer a call.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstddef>

#include <sys/uio.h>
#include <unistd.h>

#include "services/bmp/decoder.h"
#include "services/bmp/shown_part.h"
#include "services/services.h"
#include "tests/support/bmp_writer.h"

namespace {

std::size_t bytesACall = 1;
int calls = 0;

} // namespace

// _FILE_OFFSET_BITS=64 makes preadv this, on every machine.
extern "C" ssize_t preadv64(int fd, const iovec* buffers, int count, off64_t offset)
{
    ++calls;
    for (int i = 0; i < count; ++i) {
        if (buffers[i].iov_len > 0)
            return ::pread(fd, buffers[i].iov_base, std::min(buffers[i].iov_len, bytesACall), offset);
    }
    return 0;
}

class TestShortReads : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir::setCurrent(m_folder.path()));
        calls = 0;
    }

    // Each read goes on where the last one stopped, within a row, across
    // rows and across the buffers of one call.
    void readsOnWhereTheLastReadStopped_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("bytes");
        QTest::newRow("small, a byte a read") << QSize(3, 2) << 24 << 1;
        QTest::newRow("large 24-bit rows read straight, 4093 bytes a read") << QSize(300, 1100) << 24 << 4093;
        QTest::newRow("large 8-bit rows read straight, 7 bytes a read") << QSize(701, 500) << 8 << 7;
    }

    void readsOnWhereTheLastReadStopped()
    {
        QFETCH(QSize, size);
        QFETCH(int, bits);
        QFETCH(int, bytes);
        BmpLayout layout = bmp_writer::Layout(40, bits);
        std::vector<std::uint64_t> values;
        QImage expected(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int index = (x * 7 + y * 3) & 0xff;
                const QRgb colour = qRgb(index, 255 - index, (x ^ y) & 0xff);
                values.push_back(bits == 8 ? static_cast<std::uint64_t>(index) : colour & 0xffffff);
                expected.setPixel(x, y, bits == 8 ? qRgb(index, 255 - index, 0) : colour);
            }
        for (int i = 0; bits == 8 && i < 256; ++i)
            layout.palette.push_back(qRgb(i, 255 - i, 0));
        const QByteArray file = bmp_writer::File(layout, size.width(), size.height(),
                                                 bmp_writer::Rows(layout, size.width(), size.height(), values));
        QFile written("Pic1001.bmp");
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(file), file.size());
        written.close();

        bytesACall = static_cast<std::size_t>(bytes);
        services::Picture picture;
        try {
            picture = services::OpenPicture("Pic1001.bmp");
        } catch (const services::PictureError& error) {
            QFAIL(error.what());
        }

        // Every byte came through the short reads.
        QVERIFY2(calls >= file.size() / bytes, qPrintable(QString("%1 reads").arg(calls)));
        QCOMPARE(bmp::Settled(*picture).convertToFormat(QImage::Format_RGB32), expected);
    }

private:
    QTemporaryDir m_folder;
};

QTEST_APPLESS_MAIN(TestShortReads)
#include "tst_short_reads.moc"
