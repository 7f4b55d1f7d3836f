// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Whatever the frame reader's calls throw reaches the report, named as
// any refusal is: here the shell's GiveUpShownPicture(), which a frame too
// large to be held beside the one on show calls, throws what no refusal is.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "services/services.h"
#include "tests/support/bmp_writer.h"

namespace services {

Window& MainWindow()
{
    throw std::logic_error("there is no window here");
}

void GiveUpShownPicture()
{
    throw std::length_error("vector::reserve");
}

} // namespace services

class TestReaderThrows : public QObject {
    Q_OBJECT

private slots:
    void anExceptionOfAnyKindIsReported()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir::setCurrent(folder.path()));
        // A 24-bit frame a row too tall to be held twice: its rows a sparse tail.
        constexpr int kWidth = 7680, kHeight = 5462;
        const QByteArray headers = bmp_writer::File(bmp_writer::Layout(40, 24), kWidth, kHeight, QByteArray());
        QFile file("Pic1001.bmp");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(headers), headers.size());
        QVERIFY(file.resize(headers.size() + qint64(kWidth) * 3 * kHeight));
        file.close();

        try {
            services::OpenPicture("Pic1001.bmp");
            QFAIL("the frame was read");
        } catch (const services::PictureError& error) {
            QCOMPARE(QString(error.what()),
                     R"(cannot open picture "Pic1001.bmp" in )" + QDir::currentPath() + ": vector::reserve");
        }
    }
};

QTEST_APPLESS_MAIN(TestReaderThrows)
#include "tst_reader_throws.moc"
