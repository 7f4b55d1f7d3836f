// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The built program in a real window: run on an X display with a window
// manager (see scripts/with-desktop), observed with xdotool, xwininfo, xprop
// and a screenshot.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <sys/stat.h>

#include "tests/support/sanitizer.h"
#include "tests/system/frame_files.h"
#include "tests/system/program_process.h"
#include "tests/support/profiles.h"
#include "tests/support/raw_profiles.h"

namespace {

// Long enough for a machine under load; only a failing check waits it out.
constexpr int kWaitMs = 20000;

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kWaitMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString TransientFor(const QString& window)
{
    const QString text = Run("xprop", {"-id", window, "WM_TRANSIENT_FOR"});
    const auto match = QRegularExpression(R"(window id # (0x[0-9a-f]+))").match(text);
    return match.hasMatch() ? QString::number(match.captured(1).toULongLong(nullptr, 16)) : QString();
}

// The first visible top-level window titled "Tivrane" of process `pid`
// that `wanted` accepts, waiting for one. The process is named because
// the display may not yet have taken down the windows of a program that
// has just ended; and the search lists windows in stacking order, which the
// window manager may change, so each is judged by what it is.
template <typename Wanted>
QString TivraneWindow(qint64 pid, Wanted wanted)
{
    QElapsedTimer waited;
    waited.start();
    do {
        const QString windows = Run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                                "--name", "^Tivrane$"});
        for (const QString& window : windows.split('\n', Qt::SkipEmptyParts))
            if (wanted(window))
                return window;
        QTest::qWait(50);
    } while (waited.elapsed() < kWaitMs);
    return {};
}

int WindowInfo(const QString& window, const QString& field)
{
    const QString info = Run("xwininfo", {"-id", window});
    const auto match = QRegularExpression(field + R"(:\s+(-?\d+))").match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Left, right, top, bottom, as the window manager has set them.
QList<int> FrameExtents(const QString& window)
{
    const QString text = Run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
    QList<int> extents;
    for (const auto& match : QRegularExpression(R"((\d+))").globalMatch(text.section('=', 1)))
        extents.append(match.captured(1).toInt());
    return extents;
}

// Where the client area's top-left corner is on the screen.
QPoint ClientPlace(const QString& window)
{
    return QPoint(WindowInfo(window, "Absolute upper-left X"), WindowInfo(window, "Absolute upper-left Y"));
}

// The first 130 x 130 pixels of the window's client area, as the screen
// shows them.
QImage ClientPixels(const QString& window)
{
    const QPoint client = ClientPlace(window);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, client.x(), client.y(), 130, 130)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QSize OuterSize(const QString& window)
{
    const QList<int> frame = FrameExtents(window);
    if (frame.size() != 4)
        return {};
    return QSize(WindowInfo(window, "Width") + frame[0] + frame[1],
                 WindowInfo(window, "Height") + frame[2] + frame[3]);
}

// Watches a folder from outside the program and lists the files opened in
// it, in order.
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder)
    {
        m_inotify.start("inotifywait", {"-m", "-e", "open", "--format", "%f", folder});
        m_inotify.waitForStarted();
        // It says so on standard error once its watch is set.
        m_inotify.setReadChannel(QProcess::StandardError);
        QString said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("Watches established") && waited.elapsed() < kWaitMs
               && m_inotify.waitForReadyRead(kWaitMs))
            said += QString::fromLocal8Bit(m_inotify.readAllStandardError());
        m_inotify.setReadChannel(QProcess::StandardOutput);
    }
    ~OpenWatch()
    {
        m_inotify.kill();
        m_inotify.waitForFinished();
    }

    QStringList opened()
    {
        m_seen += QString::fromLocal8Bit(m_inotify.readAllStandardOutput());
        return m_seen.split('\n', Qt::SkipEmptyParts);
    }

private:
    QProcess m_inotify;
    QString m_seen;
};

// Gives the screen an ICC profile as the ICC Profiles in X convention
// does, on the root window's _ICC_PROFILE; none where empty.
void SetScreenProfile(const QByteArray& profile)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 12, "_ICC_PROFILE"), nullptr);
    if (profile.isEmpty())
        xcb_delete_property(connection, root, atom->atom);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                            static_cast<std::uint32_t>(profile.size()), profile.constData());
    std::free(atom);
    xcb_flush(connection);
}

// The test pattern as a screen with `profile` should show it.
QImage PatternIn(const QByteArray& profile)
{
    return profiles::Converted(TestPattern(), {}, INTENT_PERCEPTUAL, profile).convertToFormat(QImage::Format_RGB32);
}

// Whether two pictures of one size differ by at most a level anywhere.
bool WithinALevel(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 || std::abs(qBlue(p) - qBlue(q)) > 1)
                return false;
        }
    return true;
}

// Starts the program in folder with the environment given, without a
// look for its window.
void StartWith(QProcess& tivrane, const QString& folder, const QProcessEnvironment& environment)
{
    tivrane.setProcessEnvironment(environment);
    tivrane.setWorkingDirectory(folder);
    tivrane.start(TIVRANE_PROGRAM, {});
}

struct Started {
    ProgramProcess process;
    QString window;
};

// Starts the program in folder, through launcher (a command that runs the
// program given as its last argument) where one is given.
Started StartIn(const QString& folder, const QStringList& launcher = {})
{
    Started started{ProgramProcess(new QProcess), {}};
    started.process->setWorkingDirectory(folder);
    if (launcher.isEmpty())
        started.process->start(TIVRANE_PROGRAM, {});
    else
        started.process->start(launcher.first(), launcher.mid(1) << TIVRANE_PROGRAM);
    started.process->waitForStarted();
    started.window = TivraneWindow(started.process->processId(),
                                   [](const QString& window) { return TransientFor(window).isEmpty(); });
    return started;
}

// The error report's dialog: a second "Tivrane" window, transient for
// the main one.
QString ErrorDialog(const Started& started)
{
    return TivraneWindow(started.process->processId(),
                         [&](const QString& window) { return TransientFor(window) == started.window; });
}

// The report line for a frame of the folder that cannot be read.
QString Report(const QTemporaryDir& folder, const QString& frame, const QString& reason)
{
    return QString(R"(tivrane: cannot open picture "%1" in %2: %3)").arg(frame, QDir(folder.path()).canonicalPath(), reason);
}

// Closes the error dialog as its close button would, until the program
// has ended; true if it has.
bool DismissDialog(const Started& started, const QString& dialog)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        Run("wmctrl", {"-i", "-c", dialog});
        if (started.process->waitForFinished(500))
            return true;
    }
    return false;
}

QStringList ReportLines(const Started& started)
{
    return QString::fromLocal8Bit(started.process->readAllStandardError()).split('\n').filter("tivrane:");
}

} // namespace

class TestRealWindow : public QObject {
    Q_OBJECT

private slots:
    void showsTheFirstFrameInANormalWindowOfItsOuterSize()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(OuterSize(tivrane.window), QSize(139, 157), kWaitMs);
        QVERIFY(!Run("xprop", {"-id", tivrane.window, "_NET_WM_STATE"}).contains("MAXIMIZED"));

        const int left = WindowInfo(tivrane.window, "Absolute upper-left X");
        const int top = WindowInfo(tivrane.window, "Absolute upper-left Y");
        const int clientWidth = WindowInfo(tivrane.window, "Width");
        QVERIFY(clientWidth > 130);
        const auto screenshot = [&] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, left, top, clientWidth, 130)
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        QTRY_COMPARE_WITH_TIMEOUT(screenshot().copy(0, 0, 130, 130), TestPattern(), kWaitMs);
        QCOMPARE(screenshot().pixelColor(130, 0), QColor(Qt::white));
    }

    // Frames are shown in the screen's own colours where it names a
    // profile, and follow it when it changes while they play.
    void showsFramesInTheScreensProfile()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        const QByteArray wide = profiles::WideGamut();
        SetScreenProfile(wide);
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());
        const QImage converted = PatternIn(wide);
        QVERIFY(!WithinALevel(converted, TestPattern()));

        QTRY_VERIFY_WITH_TIMEOUT(WithinALevel(ClientPixels(tivrane.window), converted), kWaitMs);
        SetScreenProfile({});
        QTRY_COMPARE_WITH_TIMEOUT(ClientPixels(tivrane.window), TestPattern(), kWaitMs);
    }

    // The screen's profile is asked for while Qt starts and taken by the
    // first frame, which only this frame's pixels show: the first frame
    // itself is converted, not shown in sRGB until the next.
    void showsTheFirstFrameInTheScreensProfile()
    {
        QTemporaryDir folder;
        QVERIFY(WriteFrames(folder, 1002, 1040));
        QVERIFY(TestPattern().save(folder.filePath("Pic1001.bmp"), "BMP"));
        const QByteArray wide = profiles::WideGamut();
        SetScreenProfile(wide);
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(WithinALevel(ClientPixels(tivrane.window), PatternIn(wide)), kWaitMs);
        SetScreenProfile({});
    }

    // Another client changing the screen's profile as fast as it can, with
    // profiles that cost far more than their bytes among them: frames keep
    // coming while it does (none came before the property was read at most
    // once a frame), and the last profile set is the one followed.
    void keepsPlayingThroughABurstOfProfileChanges()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        OpenWatch watch(folder.path());
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(watch.opened().contains("Pic1002.bmp"), kWaitMs);
        const QByteArray wide = profiles::WideGamut();
        constexpr auto kToScreen = raw_profiles::Way::ToScreen;
        const QByteArray changes[] = {wide, profiles::Swapped(), raw_profiles::GridWithoutData("mft2", kToScreen),
                                      raw_profiles::ManyStages(16000, false, kToScreen)};
        const qsizetype before = watch.opened().size();
        QElapsedTimer burst;
        burst.start();
        for (int change = 0; burst.elapsed() < 3000; ++change) {
            SetScreenProfile(changes[change % std::size(changes)]);
            QCoreApplication::processEvents(); // hears what the watch says
        }
        const qsizetype during = watch.opened().size() - before;
        SetScreenProfile(wide);

        // 37 frames in those 3 s at the program's pace; a few are plenty.
        QVERIFY2(during >= 5, qPrintable(QString::number(during)));
        QTRY_VERIFY_WITH_TIMEOUT(WithinALevel(ClientPixels(tivrane.window), PatternIn(wide)), kWaitMs);
        SetScreenProfile({});
    }

    // An X server that goes away while the program plays: one line of its
    // own, and status 1.
    void aLostDisplayEndsWithALineOfItsOwn()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        QProcess xvfb;
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        QVERIFY(xvfb.waitForReadyRead(kWaitMs));
        const QString display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        OpenWatch watch(folder.path());
        QProcess tivrane;
        StartWith(tivrane, folder.path(), environment);
        QVERIFY(tivrane.waitForStarted(kWaitMs));
        // Playing: past the pause, frames are read.
        QTRY_VERIFY_WITH_TIMEOUT(watch.opened().contains("Pic1002.bmp"), kWaitMs);
        QCOMPARE(tivrane.state(), QProcess::Running);

        xvfb.kill();
        xvfb.waitForFinished(kWaitMs);

        QVERIFY(tivrane.waitForFinished(kWaitMs));
        QCOMPARE(tivrane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tivrane.exitCode(), 1);
        QCOMPARE(tivrane.readAllStandardError(), QByteArray("tivrane: lost the connection to the display\n"));
    }

    // However standard error is left to the program, and whatever its
    // folder is called, the report reaches the user in its dialog, and the
    // program ends with status 1.
    void unreadableFirstFrameIsReportedAndEndsTheProgram_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("firstFrame");
        QTest::addColumn<QStringList>("launcher");
        QTest::addColumn<QString>("report");
        // SIGPIPE as a launcher would leave it, whatever this test inherits.
        const QStringList shell{"env", "--default-signal=PIPE", "bash", "-c"};
        QTest::newRow("missing") << "" << "" << QStringList{} << "in %1: no such file";
        QTest::newRow("a FIFO") << "" << "fifo" << QStringList{} << "in %1: not a regular file";
        QTest::newRow("a device") << "" << "device" << QStringList{} << "in %1: not a regular file";
        QTest::newRow("standard error closed") << "" << "" << (shell + QStringList{R"(exec "$0" 2>&-)"}) << "";
        QTest::newRow("standard error a broken pipe")
            << "" << "" << (shell + QStringList{R"(exec "$0" 2> >(exec true))"}) << "";
        // A FIFO nobody reads, filled to the brim by a writer that gives up
        // rather than wait.
        QTest::newRow("standard error a full pipe nobody reads")
            << "" << ""
            << (shell + QStringList{R"sh(pipe="$(mktemp -u)"; mkfifo "$pipe"; exec 3<>"$pipe"; rm "$pipe";
                dd if=/dev/zero of=/dev/fd/3 oflag=nonblock bs=4096 count=1024 2>/dev/null; exec "$0" 2>&3 3>&-)sh"})
            << "";
        // Were the markup acted on, the dialog would wait for ever on the
        // FIFO it names.
        QTest::newRow("markup in the folder's name") << R"(<img src="fifo"><b>x)" << "fifo in the folder"
                                                     << QStringList{} << "in %1: no such file";
        QTest::newRow("a newline and an escape in the folder's name")
            << "a\nb\x1b[2J" << "" << QStringList{} << R"(in %1/a\nb\x1b[2J: no such file)";
    }

    void unreadableFirstFrameIsReportedAndEndsTheProgram()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, firstFrame);
        QFETCH(QStringList, launcher);
        QFETCH(QString, report);
        QTemporaryDir parent;
        QDir folder(parent.path());
        if (!folderName.isEmpty()) {
            QVERIFY(folder.mkdir(folderName));
            QVERIFY(folder.cd(folderName));
        }
        if (firstFrame == "fifo")
            QCOMPARE(::mkfifo(qPrintable(folder.filePath("Pic1001.bmp")), 0600), 0);
        else if (firstFrame == "fifo in the folder")
            QCOMPARE(::mkfifo(qPrintable(folder.filePath("fifo")), 0600), 0);
        else if (firstFrame == "device")
            QVERIFY(QFile::link("/dev/zero", folder.filePath("Pic1001.bmp")));
        Started tivrane = StartIn(folder.path(), launcher);
        QVERIFY(!tivrane.window.isEmpty());

        const QString dialog = ErrorDialog(tivrane);
        QVERIFY(!dialog.isEmpty());
        QCOMPARE(tivrane.process->state(), QProcess::Running);

        QVERIFY(DismissDialog(tivrane, dialog));
        QCOMPARE(tivrane.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tivrane.process->exitCode(), 1);
        if (!report.isEmpty())
            QCOMPARE(ReportLines(tivrane),
                     QStringList{R"(tivrane: cannot open picture "Pic1001.bmp" )"
                                 + report.arg(QDir(folderName.contains('\n') ? parent.path() : folder.path()).canonicalPath())});
    }

    // No screen can show a dialog there: the line is the whole report, in
    // the user's language, and in the same shape in every language.
    void withoutAScreenTheLineIsTheReport_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("report");
        QTest::newRow("C") << "C" << R"(tivrane: cannot open picture "Pic1001.bmp" in %1: no such file)";
        QTest::newRow("de_DE.UTF-8") << "de_DE.UTF-8"
                                     << R"(tivrane: Bild "Pic1001.bmp" in %1 kann nicht geöffnet werden: Datei nicht gefunden)";
    }

    void withoutAScreenTheLineIsTheReport()
    {
        QFETCH(QString, language);
        QFETCH(QString, report);
        QTemporaryDir folder;
        QProcess tivrane;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* overriding : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(overriding);
        environment.insert("LANG", language);

        StartWith(tivrane, folder.path(), environment);

        QVERIFY(tivrane.waitForFinished(kWaitMs));
        QCOMPARE(tivrane.exitCode(), 1);
        QVERIFY(QString::fromUtf8(tivrane.readAllStandardError())
                    .contains(report.arg(QDir(folder.path()).canonicalPath()) + "\n"));
    }

    // Where what Qt needs is out of reach, one line says what, and the
    // program ends with status 1 rather than hang or crash.
    void starvedSurroundingsEndWithOneLine_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("report");
        QTest::newRow("address space too small for Qt's threads")
            << "ulimit -v 100000" << "tivrane: cannot start: QThread::start: Thread creation error";
        QTest::newRow("stack too small") << "ulimit -s 64" << "tivrane: cannot start: the stack limit is below the 256 KiB it needs";
        QTest::newRow("too few open files")
            << "ulimit -n 6" << "tivrane: cannot start: the limit on open files is below the 16 it needs";
    }

    void starvedSurroundingsEndWithOneLine()
    {
        QFETCH(QString, limit);
        QFETCH(QString, report);
#ifdef TIVRANE_UNDER_ASAN
        if (limit.startsWith("ulimit -v"))
            QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif
        QTemporaryDir folder;
        QProcess tivrane;
        tivrane.setWorkingDirectory(folder.path());

        tivrane.start("bash", {"-c", limit + R"(; exec "$0")", TIVRANE_PROGRAM});

        QVERIFY(tivrane.waitForFinished(kWaitMs));
        QCOMPARE(tivrane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tivrane.exitCode(), 1);
        const QStringList lines = QString::fromLocal8Bit(tivrane.readAllStandardError()).split('\n').filter("tivrane:");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(report), qPrintable(lines.first()));
    }

    void aFolderDeletedWhilePlayingIsNamedAsGone()
    {
        QTemporaryDir parent;
        QDir(parent.path()).mkdir("frames");
        const QString frames = QDir(parent.path()).filePath("frames");
        QTemporaryDir folder(frames + "/XXXXXX");
        folder.setAutoRemove(false);
        QVERIFY(WritePatternFrames(folder));
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());
        const QString path = QDir(folder.path()).canonicalPath();

        QVERIFY(QDir(folder.path()).removeRecursively());

        const QString dialog = ErrorDialog(tivrane);
        QVERIFY(!dialog.isEmpty());
        QVERIFY(DismissDialog(tivrane, dialog));
        QCOMPARE(tivrane.process->exitCode(), 1);
        const QStringList lines = ReportLines(tivrane);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(QRegularExpression(R"(^tivrane: cannot open picture "Pic10[0-4]\d\.bmp" in )"
                                    + QRegularExpression::escape(path) + ": the folder is gone$")
                     .match(lines.first())
                     .hasMatch(),
                 qPrintable(lines.first()));
    }

    void withoutADisplayItSaysSoInOneLine_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("report");
        QTest::newRow("none set") << ""
                                  << "tivrane: cannot open a window: no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
        QTest::newRow("out of reach") << ":4093" << "tivrane: cannot open a window: could not connect to display :4093";
    }

    void withoutADisplayItSaysSoInOneLine()
    {
        QFETCH(QString, display);
        QFETCH(QString, report);
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        QProcess tivrane;

        StartWith(tivrane, folder.path(), environment);

        QVERIFY(tivrane.waitForFinished(kWaitMs));
        QCOMPARE(tivrane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tivrane.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(tivrane.readAllStandardError()), report + "\n");
    }

    void readsEachFrameFromDiskInPlayingOrder()
    {
        QTemporaryDir folder;
        QVERIFY(WriteFrames(folder, 1001, 1040));
        OpenWatch watch(folder.path());
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());

        QStringList expected{"Pic1001.bmp"};
        for (int frame = 1001; frame <= 1040; ++frame)
            expected << QString("Pic%1.bmp").arg(frame);
        for (int frame = 1021; frame <= 1040; ++frame)
            expected << QString("Pic%1.bmp").arg(frame);
        QTRY_VERIFY_WITH_TIMEOUT(watch.opened().size() >= expected.size(), 3 * kWaitMs);
        QCOMPARE(watch.opened().mid(0, expected.size()), expected);
    }

    void unreadableFrameIsReportedAtTheTickThatNeedsIt_data()
    {
        QTest::addColumn<int>("lastFrame");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("missing") << 1010 << "Pic1011.bmp" << "no such file" << "missing";
        QTest::newRow("truncated") << 1003 << "Pic1002.bmp" << "file is truncated" << "truncated";
        QTest::newRow("a FIFO") << 1003 << "Pic1002.bmp" << "not a regular file" << "a FIFO";
        QTest::newRow("a device") << 1003 << "Pic1002.bmp" << "not a regular file" << "a device";
    }

    void unreadableFrameIsReportedAtTheTickThatNeedsIt()
    {
        QFETCH(int, lastFrame);
        QFETCH(QString, frame);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(WriteFrames(folder, 1001, lastFrame));
        const QString path = folder.filePath(frame);
        QFETCH(QString, fixture);
        const QString& row = fixture;
        if (row == "truncated") {
            QVERIFY(QFile::resize(path, 1000));
        } else if (row == "a FIFO") {
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(qPrintable(path), 0600), 0);
        } else if (row == "a device") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link("/dev/zero", path));
        }
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());

        const QString dialog = ErrorDialog(tivrane);
        QVERIFY(!dialog.isEmpty());
        QVERIFY(DismissDialog(tivrane, dialog));
        QCOMPARE(tivrane.process->exitCode(), 1);
        QCOMPARE(ReportLines(tivrane), QStringList{Report(folder, frame, reason)});
    }

    // Its definition puts the client area at 60, 330 twips.
    void opensWhereItsDefinitionPutsItOnEveryLaunch()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        for (int launch = 1; launch <= 30; ++launch) {
            Started tivrane = StartIn(folder.path());
            QVERIFY(!tivrane.window.isEmpty());

            QTRY_COMPARE_WITH_TIMEOUT(OuterSize(tivrane.window), QSize(139, 157), kWaitMs);
            QCOMPARE(ClientPlace(tivrane.window), QPoint(4, 22));
        }
    }

    void maximizeAndRestoreThroughTheWindowManagerHold()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(OuterSize(tivrane.window), QSize(139, 157), kWaitMs);
        const auto maximized = [&] {
            return Run("xprop", {"-id", tivrane.window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_MAXIMIZED_HORZ");
        };

        Run("wmctrl", {"-i", "-r", tivrane.window, "-b", "add,maximized_vert,maximized_horz"});
        const int screenWidth = QGuiApplication::primaryScreen()->size().width();
        QTRY_VERIFY_WITH_TIMEOUT(maximized() && OuterSize(tivrane.window).width() == screenWidth, kWaitMs);

        Run("wmctrl", {"-i", "-r", tivrane.window, "-b", "remove,maximized_vert,maximized_horz"});
        QTRY_COMPARE_WITH_TIMEOUT(OuterSize(tivrane.window), QSize(139, 157), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ClientPlace(tivrane.window), QPoint(4, 22), kWaitMs);
        QVERIFY(!maximized());
    }

    void closingTheWindowEndsTheProgram()
    {
        QTemporaryDir folder;
        QVERIFY(WritePatternFrames(folder));
        Started tivrane = StartIn(folder.path());
        QVERIFY(!tivrane.window.isEmpty());

        // As its close button does: the window manager asks the window to close.
        Run("wmctrl", {"-i", "-c", tivrane.window});

        QVERIFY(tivrane.process->waitForFinished(kWaitMs));
        QCOMPARE(tivrane.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tivrane.process->exitCode(), 0);
    }
};

QTEST_MAIN(TestRealWindow)
#include "tst_real_window.moc"
