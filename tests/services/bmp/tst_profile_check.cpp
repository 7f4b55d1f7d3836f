// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include "services/bmp/profile_check.h"
#include "tests/support/profiles.h"
#include "tests/support/raw_profiles.h"

using namespace raw_profiles;

namespace {

// One float grid of 64 points a side from three inputs to four outputs,
// 4 MiB as Little CMS holds it, listed `uses` times.
QByteArray FourMebibyteGrid(int uses)
{
    return MultiProcess(3, GridElement(3, 4, 64), uses);
}

} // namespace

class TestProfileCheck : public QObject {
    Q_OBJECT

private slots:
    // Each bound, on both of its sides, and the shapes that cost far more
    // than their bytes.
    void boundsWhatAProfileAsks_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("within");
        static_assert(bmp::kMostProfileTableBytes == 4 * (4ull << 20));
        static_assert(bmp::kMostTableStages == 16);
        static_assert(bmp::kMostCurveEntries == 4096);
        static_assert(bmp::kMostCurveSegments == 256);

        QTest::newRow("matrix") << profiles::Swapped() << true;
        QTest::newRow("gray") << profiles::Gray(1.8) << true;
        QTest::newRow("Lab") << profiles::Lab() << true;
        QTest::newRow("lut8") << profiles::LookupTables(2.1, 0.2, 0.05, true) << true;
        QTest::newRow("lut16") << profiles::LookupTables(2.1, 0.2, 0.05) << true;
        QTest::newRow("mAB") << profiles::LookupTables(4.3, 0.2, 0.05) << true;
        QTest::newRow("not a profile") << QByteArray(100, 'x') << false;

        QTest::newRow("lut16 grid stored whole") << Profile("RGB ", {{"A2B0", Lut16(9, 3)}}) << true;
        QTest::newRow("lut16 grid a byte short")
            << Profile("RGB ", {{"A2B0", Lut16(9, 3, 2 * (6 + 9 * 9 * 9 * 3 + 6) - 1)}}) << false;
        QTest::newRow("mAB grid stored whole") << Profile("RGB ", {{"A2B0", LutAToB(9, 3)}}) << true;
        QTest::newRow("mAB grid a byte short") << Profile("RGB ", {{"A2B0", LutAToB(9, 3, 2 * 9 * 9 * 9 * 3 - 1)}})
                                               << false;
        QTest::newRow("float grid stored whole") << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(3, 3, 9), 1)}})
                                                 << true;
        QTest::newRow("float grid a value short")
            << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(3, 3, 9, 9 * 9 * 9 * 3 - 1), 1)}}) << false;
        for (const char* kind : {"mft2", "mAB ", "mpet"})
            QTest::newRow(qPrintable(QString("255-point grid of 15 outputs, %1").arg(kind)))
                << GridWithoutData(kind) << false;

        QTest::newRow("tables of the most bytes, one grid read four times")
            << Profile("RGB ", {{"D2B0", FourMebibyteGrid(4)}}) << true;
        QTest::newRow("the same grid read a fifth time") << Profile("RGB ", {{"D2B0", FourMebibyteGrid(5)}}) << false;
        QTest::newRow("a tag named for each intent, read once")
            << Profile("RGB ", {{"D2B0", FourMebibyteGrid(4)}, {"D2B1", FourMebibyteGrid(4)}, {"D2B2", FourMebibyteGrid(4)}})
            << true;
        QTest::newRow("a 17-point grid listed 500,000 times") << SharedGrid(500000) << false;

        QTest::newRow("the most stages") << ManyStages(16) << true;
        QTest::newRow("a stage more") << ManyStages(17) << false;
        QTest::newRow("16,000 stages") << ManyStages(16000) << false;
        QTest::newRow("gray, the most stages") << ManyStages(16, true) << true;
        QTest::newRow("gray, 10,000 stages") << ManyStages(10000, true) << false;
        QTest::newRow("a grid of seven inputs, as costly as the most stages")
            << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(7, 3, 2), 1)}}) << true;
        QTest::newRow("a grid of eight inputs")
            << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(8, 3, 2), 1)}}) << false;

        QTest::newRow("a curve of the most entries") << Profile("RGB ", {{"rTRC", Curve(4096)}}) << true;
        QTest::newRow("a curve of an entry more") << Profile("RGB ", {{"rTRC", Curve(4097)}}) << false;
        QTest::newRow("curves of the most segments")
            << Profile("GRAY", {{"D2B0", MultiProcess(1, CurvesElement(1, 128), 2)}}) << true;
        QTest::newRow("curves of a segment more")
            << Profile("GRAY", {{"D2B0", MultiProcess(1, CurvesElement(1, 257), 1)}}) << false;
    }

    void boundsWhatAProfileAsks()
    {
        QFETCH(QByteArray, profile);
        QFETCH(bool, within);

        QCOMPARE(bmp::ProfileWithinBounds(profile), within);
    }

    // The header's own size and its tag table bound what is read.
    void readsNoTagPastTheEnd()
    {
        QByteArray profile = Profile("RGB ", {{"rTRC", Curve(16)}});
        QVERIFY(bmp::ProfileWithinBounds(profile));
        // A curve that runs past the end of its tag, into bytes it has not.
        QByteArray longer = profile;
        longer.replace(profile.size() - 2 * 16 - 4, 4, Big32(17));
        QVERIFY(!bmp::ProfileWithinBounds(longer));
        // A tag table longer than the bytes.
        QByteArray tags = profile;
        tags.replace(128, 4, Big32(1000));
        QVERIFY(!bmp::ProfileWithinBounds(tags));
        // Every length the profile can be cut to is walked within its bytes.
        for (qsizetype size = 0; size < profile.size(); ++size)
            bmp::ProfileWithinBounds(profile.left(size));
    }
};

QTEST_GUILESS_MAIN(TestProfileCheck)
#include "tst_profile_check.moc"
