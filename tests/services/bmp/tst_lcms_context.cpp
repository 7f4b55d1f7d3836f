// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include <lcms2.h>

#include "services/bmp/lcms_context.h"
#include "tests/support/raw_profiles.h"

class TestLcmsContext : public QObject {
    Q_OBJECT

private slots:
    // A grid of 33 points a side, 3 outputs, 16-bit: 215,622 bytes of
    // entries; one of 65: 1,647,750.
    void refusesPastItsBudget()
    {
        constexpr std::size_t kBudget = 1u << 20;
        bmp::LittleCmsContext context(kBudget);
        QVERIFY(context.get());
        const std::size_t empty = context.bytesHeld();

        cmsStage* small = cmsStageAllocCLut16bit(context.get(), 33, 3, 3, nullptr);
        QVERIFY(small);
        QVERIFY(context.bytesHeld() >= empty + 33 * 33 * 33 * 3 * 2);
        QVERIFY(!cmsStageAllocCLut16bit(context.get(), 65, 3, 3, nullptr));
        cmsStageFree(small);

        QCOMPARE(context.bytesHeld(), empty);
        QVERIFY(context.mostBytesHeld() <= kBudget);
    }

    // Little CMS left to itself allocates some 500 MB for this profile's
    // few hundred bytes before it finds the grid missing.
    void aProfileCannotTakeMoreThanTheBudget()
    {
        const QByteArray profile = raw_profiles::GridWithoutData("mft2");
        bmp::LittleCmsContext context;
        const std::size_t empty = context.bytesHeld();
        cmsHPROFILE opened = cmsOpenProfileFromMemTHR(context.get(), profile.constData(),
                                                      static_cast<cmsUInt32Number>(profile.size()));
        QVERIFY(opened);
        QVERIFY(!cmsReadTag(opened, cmsSigAToB0Tag));
        cmsCloseProfile(opened);

        QVERIFY(context.mostBytesHeld() <= bmp::kLittleCmsBudgetBytes);
        QCOMPARE(context.bytesHeld(), empty);
    }
};

QTEST_GUILESS_MAIN(TestLcmsContext)
#include "tst_lcms_context.moc"
