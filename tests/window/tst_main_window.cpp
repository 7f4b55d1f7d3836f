// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QTest>

#include "animation/animation.h"
#include "window/main_window.h"

using namespace std::chrono_literals;

// The stored definition, setting by setting.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void holdsTheStoredSettings()
    {
        const services::WindowDefinition& definition = window::MainWindowDefinition;

        // QCOMPARE needs matching types to compare by value, so the literal is wrapped in
        // std::string.
        QCOMPARE(definition.caption, std::string("Tivrane"));
        // The f suffix makes both sides float, which picks QCOMPARE's float comparison: it
        // forgives tiny relative rounding differences.
        QCOMPARE(definition.clientLeft, 60.0f);
        QCOMPARE(definition.clientTop, 330.0f);
        QCOMPARE(definition.clientWidth, 9510.0f);
        QCOMPARE(definition.clientHeight, 6855.0f);
        QCOMPARE(definition.windowState, services::WindowState::Maximized);
        QCOMPARE(definition.backgroundColour.red, 255);
        QCOMPARE(definition.backgroundColour.green, 255);
        QCOMPARE(definition.backgroundColour.blue, 255);
        QVERIFY(definition.backingImage);
        // The text is compared whole, so a change of wording or of a file name in it fails here
        // until the expected text follows.
        QCOMPARE(definition.description(),
                 std::string("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
    }

    void bindsTimer1sTickToTheFrameTick()
    {
        const services::TimerDefinition& timer = window::MainWindowDefinition.timer;

        QCOMPARE(timer.name, std::string_view("Timer1"));
        // The literal carries its unit: 80 milliseconds, or 12.5 ticks a second.
        QCOMPARE(timer.interval, 80ms);
        QVERIFY(timer.enabled);
        // The handler is compared and not called, so this checks the binding, not what a tick
        // does.
        QVERIFY(timer.onTick == animation::FrameTick);
    }
};

// This main creates no application object, so a test that needs an event loop cannot be added here
// without changing the macro.
QTEST_APPLESS_MAIN(TestMainWindow)
#include "tst_main_window.moc"
