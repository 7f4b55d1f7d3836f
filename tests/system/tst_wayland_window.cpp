// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The built program as a native Wayland client: run on a headless weston
// with no X display (see scripts/with-wayland), observed through its
// protocol log, weston's screenshots and its standard error.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/system/frame_files.h"
#include "tests/system/program_process.h"

namespace {

constexpr int kWaitMs = 10000;

// The whole output, as weston shows it.
QImage Screenshot()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start("weston-screenshooter", {});
    shooter.waitForFinished(kWaitMs);
    const QStringList taken = QDir(folder.path()).entryList({"*.png"});
    return taken.isEmpty() ? QImage() : QImage(folder.filePath(taken.first())).convertToFormat(QImage::Format_RGB32);
}

// A first frame smaller than the client area, so that white shows around
// it; the client area surely shows 120 x 120 pixels.
constexpr int kPatternSide = 60;

QImage SmallPattern()
{
    return TestPattern().copy(0, 0, kPatternSide, kPatternSide);
}

// Where the small pattern's top-left pixel is on the screen: the first
// place where it stands whole. (-1, -1) where it is nowhere.
QPoint FindPattern(const QImage& screen)
{
    const QImage pattern = SmallPattern();
    constexpr int kShown = kPatternSide;
    for (int y = 0; y + kShown <= screen.height(); ++y)
        for (int x = 0; x + kShown <= screen.width(); ++x) {
            if (screen.pixel(x, y) != pattern.pixel(0, 0) || screen.pixel(x + 1, y) != pattern.pixel(1, 0)
                || screen.pixel(x, y + 1) != pattern.pixel(0, 1))
                continue;
            if (screen.copy(x, y, kShown, kShown) == pattern.copy(0, 0, kShown, kShown))
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}


// The program in folder, logging the Wayland requests it makes.
ProgramProcess StartIn(const QString& folder)
{
    ProgramProcess program(new QProcess);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WAYLAND_DEBUG", "client");
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(folder);
    program->start(TIVRANE_PROGRAM, {});
    program->waitForStarted();
    return program;
}

} // namespace

class TestWaylandWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsEmpty("DISPLAY"), "an X display is set: run under scripts/with-wayland");
        QVERIFY(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    }

    void showsItsCaptionAndTheFirstFrameAtTopLeftThenPlays()
    {
        // The pattern, then flat colours, on every turn of the loop: both
        // come again however late a screenshot is.
        QTemporaryDir folder;
        for (int frame = 1001; frame <= 1030; ++frame)
            QVERIFY(SmallPattern().save(folder.filePath(QString("Pic%1.bmp").arg(frame)), "BMP"));
        QVERIFY(WriteFrames(folder, 1031, 1040));
        ProgramProcess tivrane = StartIn(folder.path());
        QString protocol;
        const auto said = [&] {
            protocol += QString::fromLocal8Bit(tivrane->readAllStandardError());
            return protocol;
        };

        QTRY_VERIFY_WITH_TIMEOUT(said().contains(R"(xdg_toplevel@)")
                                     && said().contains(R"(.set_title("Tivrane"))"),
                                 kWaitMs);
        QPoint origin(-1, -1);
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT((origin = FindPattern(screen = Screenshot())) != QPoint(-1, -1), kWaitMs);
        // White to its right and below it, none to its left or above: the
        // frame stands at the client area's top-left corner.
        const QRgb white = qRgb(255, 255, 255);
        for (const QPoint beside : {QPoint(kPatternSide, 0), QPoint(0, kPatternSide), QPoint(kPatternSide, kPatternSide)})
            QCOMPARE(screen.pixel(origin + beside), white);
        QVERIFY(screen.pixel(origin + QPoint(-1, 0)) != white);
        QVERIFY(screen.pixel(origin + QPoint(0, -1)) != white);

        // Frames after the first are flat colours of their own.
        const auto showsALaterFrame = [&] {
            const QRgb shown = Screenshot().pixel(origin + QPoint(kPatternSide / 2, kPatternSide / 2));
            for (int frame = 1031; frame <= 1040; ++frame)
                if (shown == FrameColour(frame).rgb())
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsALaterFrame(), kWaitMs);
        QCOMPARE(tivrane->state(), QProcess::Running);
    }

    void missingFrameIsReportedNamingTheFile()
    {
        QTemporaryDir folder;
        QVERIFY(WriteFrames(folder, 1001, 1003));
        ProgramProcess tivrane = StartIn(folder.path());
        const QString report = QString(R"(tivrane: cannot open picture "Pic1004.bmp" in %1: no such file)")
                                   .arg(QDir(folder.path()).canonicalPath());
        QString errors;

        QTRY_VERIFY_WITH_TIMEOUT((errors += QString::fromLocal8Bit(tivrane->readAllStandardError())).contains(report),
                                 kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestWaylandWindow)
#include "tst_wayland_window.moc"
