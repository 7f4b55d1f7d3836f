// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include "services/bmp/picture_memory.h"

class TestPictureMemory : public QObject {
    Q_OBJECT

private slots:
    // A large picture's memory serves the next that needs no more; below
    // the bound, and where the next needs more, memory is new.
    void keepsALargePicturesMemoryForTheNext_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("nextHeight");
        QTest::addColumn<bool>("kept");
        constexpr int kRowBytes = 4096 * 4;
        constexpr int kLeastRows = static_cast<int>(bmp::kLeastKeptPictureBytes / kRowBytes);
        QTest::newRow("at the bound") << kLeastRows << kLeastRows << true;
        QTest::newRow("a row below it") << kLeastRows - 1 << kLeastRows - 1 << false;
        QTest::newRow("the next smaller") << kLeastRows + 10 << kLeastRows << true;
        QTest::newRow("the next larger") << kLeastRows << kLeastRows + 1 << false;
    }

    void keepsALargePicturesMemoryForTheNext()
    {
        QFETCH(int, height);
        QFETCH(int, nextHeight);
        QFETCH(bool, kept);
        const uchar* first = nullptr;
        {
            QImage picture = bmp::NewPictureMemory(4096, height, QImage::Format_RGB32);
            QVERIFY(!picture.isNull());
            picture.fill(Qt::red);
            first = picture.constBits();
        }
        // Another, so that the allocator cannot hand the same block back.
        QImage beside(4096, 16, QImage::Format_RGB32);
        QImage next = bmp::NewPictureMemory(4096, nextHeight, QImage::Format_RGB32);
        QVERIFY(!next.isNull());
        QCOMPARE(next.size(), QSize(4096, nextHeight));
        QCOMPARE(next.bytesPerLine(), 4096 * 4);
        // Kept memory still holds the last picture's pixels, where a fresh
        // mapping would be zeros.
        if (kept) {
            QCOMPARE(next.constBits(), first);
            QCOMPARE(next.pixel(4095, nextHeight - 1), qRgb(255, 0, 0));
        }
        // Every pixel of it writable, and its own once copied.
        next.fill(Qt::blue);
        const QImage copy = next;
        next.setPixel(0, 0, 0);
        QCOMPARE(copy.pixel(0, 0), qRgb(0, 0, 255));
    }
};

QTEST_APPLESS_MAIN(TestPictureMemory)
#include "tst_picture_memory.moc"
