// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include "services/bmp/profile_check.h"
#include "tests/support/profiles.h"
#include "tests/support/raw_profiles.h"

using namespace raw_profiles;

// Checks the yes-or-no verdict of bmp::ProfileWithinBounds on profiles built in memory. A table of
// rows feeds one test a profile, its use and the verdict expected, mostly as pairs just inside and
// just outside a bound. A second test damages or shortens a valid profile to check that declared
// lengths are held against the bytes present. The use is a column of that table, which is why its
// type is declared to Qt's metatype system here, ahead of the class and outside any namespace.
Q_DECLARE_METATYPE(bmp::ProfileUse)

namespace {

// One float grid of 64 points a side from three inputs to two outputs,
// 2 MiB as Little CMS holds it, listed `uses` times.
QByteArray TwoMebibyteGrid(int uses)
{
    // The size is 64 * 64 * 64 points * 2 outputs * 4 bytes = 2,097,152 bytes for each listing.
    return MultiProcess(3, GridElement(3, 2, 64), uses);
}

// A matrix profile's colourants and white, and curves of `entries`.
QByteArray WithCurves(int entries)
{
    // The explicit length of 8 keeps the four zero bytes after the signature; without it the array
    // would end at the first of them. The numbers are 16.16 fixed point, so 0x10000 is 1.0.
    const auto xyz = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        return QByteArray("XYZ \0\0\0\0", 8) + Big32(x) + Big32(y) + Big32(z);
    };
    // The three colourants add up to the white point within a few units of the last place: in Y,
    // 0x38f5 + 0xb785 + 0x0f84 = 0xfffe against 0x10000.
    return Profile("RGB ", {{"wtpt", xyz(0xf6d6, 0x10000, 0xd32d)},
                            {"rXYZ", xyz(0x6fa2, 0x38f5, 0x0390)},
                            {"gXYZ", xyz(0x6299, 0xb785, 0x18da)},
                            {"bXYZ", xyz(0x24a0, 0x0f84, 0xb6cf)},
                            {"rTRC", Curve(entries)},
                            {"gTRC", Curve(entries)},
                            {"bTRC", Curve(entries)}});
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
        QTest::addColumn<bmp::ProfileUse>("use");
        // The rows below spell their sizes out as numbers chosen for these limits. Pinning the
        // limits makes a changed one stop the build, where otherwise a row could quietly end up on
        // the wrong side of its bound.
        static_assert(bmp::kMostProfileTableBytes == 2 * (2ull << 20));
        static_assert(bmp::kMostTableStages == 6);
        static_assert(bmp::kMostScreenCurveEntries == 1024);
        static_assert(bmp::kMostCurveSegments == 256);
        constexpr auto kSource = bmp::ProfileUse::Source, kScreen = bmp::ProfileUse::Screen;

        QTest::newRow("matrix") << profiles::Swapped() << true << kSource;
        QTest::newRow("gray") << profiles::Gray(1.8) << true << kSource;
        QTest::newRow("Lab") << profiles::Lab() << true << kSource;
        QTest::newRow("lut8") << profiles::LookupTables(2.1, 0.2, 0.05, true) << true << kSource;
        QTest::newRow("lut16") << profiles::LookupTables(2.1, 0.2, 0.05) << true << kSource;
        QTest::newRow("mAB") << profiles::LookupTables(4.3, 0.2, 0.05) << true << kSource;
        // At 100 bytes this is shorter than the 128-byte header every ICC profile starts with.
        QTest::newRow("not a profile") << QByteArray(100, 'x') << false << kSource;

        QTest::newRow("lut16 grid stored whole") << Profile("RGB ", {{"A2B0", Lut16(9, 3)}}) << true << kSource;
        // Three input tables of 2 entries, the grid's 9 * 9 * 9 * 3 = 2187 values and three output
        // tables of 2 make 2199 values, or 4398 bytes; the row stores 4397.
        QTest::newRow("lut16 grid a byte short")
            << Profile("RGB ", {{"A2B0", Lut16(9, 3, 2 * (6 + 9 * 9 * 9 * 3 + 6) - 1)}}) << false << kSource;
        QTest::newRow("mAB grid stored whole") << Profile("RGB ", {{"A2B0", LutAToB(9, 3)}}) << true << kSource;
        QTest::newRow("mAB grid a byte short") << Profile("RGB ", {{"A2B0", LutAToB(9, 3, 2 * 9 * 9 * 9 * 3 - 1)}})
                                               << false << kSource;
        QTest::newRow("float grid stored whole") << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(3, 3, 9), 1)}})
                                                 << true << kSource;
        // The last argument counts values here, not bytes as in the two kinds above: 2186 of the
        // 2187 the grid needs.
        QTest::newRow("float grid a value short")
            << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(3, 3, 9, 9 * 9 * 9 * 3 - 1), 1)}}) << false << kSource;
        // The space in "mAB " belongs to the four-character type signature.
        for (const char* kind : {"mft2", "mAB ", "mpet"})
            QTest::newRow(qPrintable(QString("a grid of 15 outputs declared without its data, %1").arg(kind)))
                << GridWithoutData(kind) << false << kSource;

        QTest::newRow("tables of the most bytes, one grid read twice")
            << Profile("RGB ", {{"D2B0", TwoMebibyteGrid(2)}}) << true << kSource;
        // Three listings count as 6 MiB against the 4 MiB bound, though each is the same grid.
        QTest::newRow("the same grid read a third time") << Profile("RGB ", {{"D2B0", TwoMebibyteGrid(3)}}) << false
                                                         << kSource;
        // Each tag comes to 4 MiB by itself and the three to 12 MiB, so acceptance shows that the
        // bound is not on their sum.
        QTest::newRow("a tag named for each intent, read once")
            << Profile("RGB ", {{"D2B0", TwoMebibyteGrid(2)}, {"D2B1", TwoMebibyteGrid(2)}, {"D2B2", TwoMebibyteGrid(2)}})
            << true << kSource;
        QTest::newRow("a 17-point grid listed 500,000 times") << SharedGrid(500000) << false << kSource;

        QTest::newRow("the most stages") << ManyStages(6) << true << kSource;
        QTest::newRow("a stage more") << ManyStages(7) << false << kSource;
        QTest::newRow("16,000 stages") << ManyStages(16000) << false << kSource;
        QTest::newRow("gray, the most stages") << ManyStages(6, true) << true << kSource;
        QTest::newRow("gray, 10,000 stages") << ManyStages(10000, true) << false << kSource;
        QTest::newRow("a grid of five inputs, as costly as four stages")
            << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(5, 3, 2), 1)}}) << true << kSource;
        // With 2 points a side this grid has only 64 * 3 = 192 values, 768 bytes as floats, so its
        // refusal cannot come from the bound on table bytes.
        QTest::newRow("a grid of six inputs")
            << Profile("RGB ", {{"D2B0", MultiProcess(3, GridElement(6, 3, 2), 1)}}) << false << kSource;

        QTest::newRow("curves of the most channels") << Profile("RGB ", {{"D2B0", MultiProcess(15, CurvesElement(15), 1)}})
                                                     << true << kSource;
        QTest::newRow("curves of a channel more") << Profile("RGB ", {{"D2B0", MultiProcess(16, CurvesElement(16), 1)}})
                                                  << false << kSource;
        // All 100 entries carry the same signature, so it is entries that count, not distinct
        // names. The row after next reuses this vector with one entry added, which makes the order
        // of these statements matter.
        std::vector<std::pair<const char*, QByteArray>> tags(100, {"rTRC", Curve(2)});
        QTest::newRow("the most tags Little CMS opens") << Profile("RGB ", tags) << true << kSource;
        tags.emplace_back("gTRC", Curve(2));
        QTest::newRow("a tag more") << Profile("RGB ", tags) << false << kSource;
        QTest::newRow("a screen's curves of the most entries") << WithCurves(1024) << true << kScreen;
        QTest::newRow("a screen's curves of an entry more") << WithCurves(1025) << false << kScreen;
        QTest::newRow("a frame's curves of many more, which are not inverted") << WithCurves(65536) << true << kSource;
        // Two listings of 128 segments reach 256 exactly; the next row puts 257 in a single curve.
        QTest::newRow("curves of the most segments")
            << Profile("GRAY", {{"D2B0", MultiProcess(1, CurvesElement(1, 128), 2)}}) << true << kSource;
        QTest::newRow("curves of a segment more")
            << Profile("GRAY", {{"D2B0", MultiProcess(1, CurvesElement(1, 257), 1)}}) << false << kSource;
    }

    void boundsWhatAProfileAsks()
    {
        QFETCH(QByteArray, profile);
        QFETCH(bool, within);
        QFETCH(bmp::ProfileUse, use);

        // Only the verdict is compared, not which bound caused it. A refused row is therefore
        // telling only when its profile breaks no other bound.
        QCOMPARE(bmp::ProfileWithinBounds(profile, use), within);
    }

    // The header's own size and its tag table bound what is read.
    void readsNoTagPastTheEnd()
    {
        // The verdicts of the shortened copies at the end are dropped, so that loop can fail only
        // by a crash or a sanitizer's report.
        QByteArray profile = Profile("RGB ", {{"rTRC", Curve(16)}});
        // Accepting the untouched profile first ties the refusals below to the single field each
        // one changes.
        QVERIFY(bmp::ProfileWithinBounds(profile, bmp::ProfileUse::Source));
        // A curve that runs past the end of its tag, into bytes it has not.
        QByteArray longer = profile;
        // Counted from the end, 16 entries of 2 bytes and the 4-byte count before them put the
        // count 36 bytes back. A count of 17 asks for 34 bytes where 32 remain. The offset holds
        // only while the curve is the last data in the profile, with no padding after it.
        longer.replace(profile.size() - 2 * 16 - 4, 4, Big32(17));
        QVERIFY(!bmp::ProfileWithinBounds(longer, bmp::ProfileUse::Source));
        // A tag table longer than the bytes.
        QByteArray tags = profile;
        // The tag count is the 4 bytes right after the 128-byte header. At 12 bytes an entry, 1000
        // tags would need 12,000 bytes of table.
        tags.replace(128, 4, Big32(1000));
        QVERIFY(!bmp::ProfileWithinBounds(tags, bmp::ProfileUse::Source));
        // Every length the profile can be cut to is walked within its bytes.
        for (qsizetype size = 0; size < profile.size(); ++size)
            bmp::ProfileWithinBounds(profile.left(size), bmp::ProfileUse::Source);
    }
};

QTEST_GUILESS_MAIN(TestProfileCheck)
#include "tst_profile_check.moc"
