// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include "animation/animation.h"
#include "tests/support/recording_services.h"

using Log = std::vector<std::string>;

// Checks which calls StartUp makes on recorded services, in what order, and the counters it
// leaves. The counters are globals, so init sets them to values StartUp would not leave before
// each test function; the expected 1000 and 0 can then come only from StartUp itself.
class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        animation::FrameNumber = -7;
        animation::DelayCount = 99;
    }

    void opensTheWindowThenShowsTheFirstFrame()
    {
        RecordingServices services;
        services.files = {"Pic1001.bmp"};

        animation::StartUp();

        // Sizes are in twips: at 15 to a pixel, 2085 is 139 pixels and 2355 is 157.
        const Log expected = {"SetWindowState 0", "SetWidth 2085", "SetHeight 2355", "Show",
                              "OpenPicture Pic1001.bmp", "SetPicture Pic1001.bmp"};
        QCOMPARE(services.log, expected);
        QCOMPARE(animation::FrameNumber, 1000);
        QCOMPARE(animation::DelayCount, 0);
        QCOMPARE(services.nameOf(services.shown), std::string("Pic1001.bmp"));
    }

    void firstFrameNameIsTheOneTheTickWouldForm()
    {
        QCOMPARE(animation::FrameFileName(1001), std::string(animation::kFirstFrameName));
    }

    void missingFirstFrameRaisesAfterTheWindowIsShown()
    {
        // No files are given, so the first OpenPicture throws, and the log ends there without a
        // SetPicture.
        RecordingServices services;

        QVERIFY_THROWS_EXCEPTION(services::PictureError, animation::StartUp());

        const Log expected = {"SetWindowState 0", "SetWidth 2085", "SetHeight 2355", "Show",
                              "OpenPicture Pic1001.bmp"};
        QCOMPARE(services.log, expected);
        QVERIFY(!services.shown);
    }
};

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_start_up.moc"
