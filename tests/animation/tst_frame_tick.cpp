// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include "animation/animation.h"
#include "tests/support/recording_services.h"

using Log = std::vector<std::string>;

// Plays the animation tick by tick against recorded services. PlayingOrder writes out the counters
// and reads to expect, and one test compares each tick with them; another takes picture files away
// and checks which tick throws and what stays shown. StartWith runs StartUp first in both, since
// the ticks carry on from the counters it sets. The set of file names is made known to Qt's type
// system so that data rows can hold it.
Q_DECLARE_METATYPE(std::set<std::string>)

namespace {

// The default 0 matches no frame from 1001 to 1040, so without an argument all 40 names are there.
std::set<std::string> AllFramesBut(std::int32_t missing = 0)
{
    std::set<std::string> files;
    for (std::int32_t frame = 1001; frame <= 1040; ++frame)
        if (frame != missing)
            files.insert(animation::FrameFileName(frame));
    return files;
}

// The services left as StartUp leaves them, with an empty log. A call
// that throws where none should fails its own case: QtTest would end the
// whole run on an exception it did not expect.
void StartWith(RecordingServices& services, std::set<std::string> files)
{
    services.files = std::move(files);
    QVERIFY_THROWS_NO_EXCEPTION(animation::StartUp());
    services.log.clear();
}

// What the ticks after start-up leave, in order, written out: five ticks
// of pause that read nothing, frames 1001 to 1040 once, then turns of
// 1021 to 1040.
struct AfterTick {
    std::int32_t delayCount;
    std::int32_t frameNumber;
    std::int32_t frameRead; // 0 for none
};

// Five pause ticks, 40 frames and 20 for each turn: 150 turns make 3045 entries. The pause holds
// the frame number at 1000, and the delay count then stays at 5.
std::vector<AfterTick> PlayingOrder(int turnsOfTheLoop)
{
    std::vector<AfterTick> order;
    for (std::int32_t delay = 1; delay <= 5; ++delay)
        order.push_back({delay, 1000, 0});
    for (std::int32_t frame = 1001; frame <= 1040; ++frame)
        order.push_back({5, frame, frame});
    for (int turn = 0; turn < turnsOfTheLoop; ++turn)
        for (std::int32_t frame = 1021; frame <= 1040; ++frame)
            order.push_back({5, frame, frame});
    return order;
}

} // namespace

class TestFrameTick : public QObject {
    Q_OBJECT

private slots:
    void playsTheIntroductionOnceThenLoops()
    {
        RecordingServices services;
        StartWith(services, AllFramesBut());

        for (const AfterTick& expected : PlayingOrder(150)) {
            // Cleared before each tick, so the comparisons below see the calls of this tick alone.
            services.log.clear();
            QVERIFY_THROWS_NO_EXCEPTION(animation::FrameTick());

            QCOMPARE(animation::DelayCount, expected.delayCount);
            QCOMPARE(animation::FrameNumber, expected.frameNumber);
            if (expected.frameRead == 0) {
                QVERIFY(services.log.empty());
            } else {
                // Read, handed to the window, shown at once: nothing more.
                const std::string name = animation::FrameFileName(expected.frameRead);
                QCOMPARE(services.log, (Log{"OpenPicture " + name, "SetPicture " + name, "Refresh"}));
                QCOMPARE(services.nameOf(services.shown), name);
            }
        }
    }

    void missingFrameRaisesAtTheFirstTickThatNeedsIt_data()
    {
        QTest::addColumn<std::set<std::string>>("files");
        QTest::addColumn<int>("failingTick");
        QTest::addColumn<int>("frameNumber");
        QTest::addColumn<QString>("stillShown");

        // Ticks 1 to 5 pause and tick 6 reads frame 1001, the one file there is, so tick 7 is the
        // first to fail, on 1002.
        QTest::newRow("only the first frame") << std::set<std::string>{"Pic1001.bmp"} << 7 << 1002
                                              << "Pic1001.bmp";
        // In the first pass frame 1000 + n is read at tick 5 + n: 1013 at tick 18, and 1030 in the
        // next row at tick 35.
        QTest::newRow("gap in the introduction") << AllFramesBut(1013) << 18 << 1013 << "Pic1012.bmp";
        QTest::newRow("gap in the loop") << AllFramesBut(1030) << 35 << 1030 << "Pic1029.bmp";
    }

    void missingFrameRaisesAtTheFirstTickThatNeedsIt()
    {
        QFETCH(std::set<std::string>, files);
        QFETCH(int, failingTick);
        QFETCH(int, frameNumber);
        QFETCH(QString, stillShown);
        RecordingServices services;
        StartWith(services, files);

        for (int tick = 1; tick < failingTick; ++tick)
            QVERIFY_THROWS_NO_EXCEPTION(animation::FrameTick());
        QVERIFY_THROWS_EXCEPTION(services::PictureError, animation::FrameTick());

        QCOMPARE(animation::DelayCount, 5);
        // The frame number has already moved on to the missing frame, while the window keeps the
        // picture before it.
        QCOMPARE(animation::FrameNumber, frameNumber);
        QCOMPARE(services.nameOf(services.shown), stillShown.toStdString());
        // The failed open is the last call logged, so no SetPicture or Refresh came after it.
        QCOMPARE(services.log.back(), "OpenPicture " + animation::FrameFileName(frameNumber));
    }

    void frameFileName_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 1001 << "Pic1001.bmp";
        QTest::newRow("loop start") << 1021 << "Pic1021.bmp";
        QTest::newRow("last") << 1040 << "Pic1040.bmp";
        QTest::newRow("one digit, no padding") << 7 << "Pic7.bmp";
        QTest::newRow("five digits, no grouping") << 12345 << "Pic12345.bmp";
    }

    void frameFileName()
    {
        QFETCH(int, frame);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(animation::FrameFileName(frame)), name);
    }
};

QTEST_GUILESS_MAIN(TestFrameTick)
#include "tst_frame_tick.moc"
