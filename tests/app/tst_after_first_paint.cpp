// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "app/after_first_paint.h"

class TestAfterFirstPaint : public QObject {
    Q_OBJECT

private slots:
    // Not during the paint, but once the event loop is back from it; once,
    // however often the widget is painted.
    void runsOnceTheEventLoopIsBackFromTheFirstPaint()
    {
        QWidget widget;
        int runs = 0;
        app::RunAfterFirstPaint(&widget, [&] { ++runs; });
        QCoreApplication::sendPostedEvents();
        QCOMPARE(runs, 0);

        QPaintEvent paint(QRect(0, 0, 1, 1));
        QCoreApplication::sendEvent(&widget, &paint);
        QCOMPARE(runs, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(runs, 1);

        QCoreApplication::sendEvent(&widget, &paint);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(runs, 1);
    }

    // A widget the window manager keeps from the screen.
    void runsOnceWhereNoPaintComes()
    {
        QWidget widget;
        int runs = 0;
        app::RunAfterFirstPaint(&widget, [&] { ++runs; });

        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5 * app::kLongestWaitForFirstPaint.count());
        QPaintEvent paint(QRect(0, 0, 1, 1));
        QCoreApplication::sendEvent(&widget, &paint);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(runs, 1);
    }

    void runsAtOnceWithoutAWidget()
    {
        int runs = 0;
        app::RunAfterFirstPaint(nullptr, [&] { ++runs; });
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestAfterFirstPaint)
#include "tst_after_first_paint.moc"
