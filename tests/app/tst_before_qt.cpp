// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/before_qt.h"
#include "tests/support/standard_error.h"

namespace {

// All a pipe's reader has been given once its writers are gone.
QByteArray Drained(int fd)
{
    QByteArray got;
    for (char block[4096]; const ssize_t count = ::read(fd, block, sizeof block);) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        got.append(block, count);
    }
    return got;
}

// What a child process that runs `work` with Qt's own message handler
// writes to standard error, and how it ends.
struct Ended {
    QByteArray said;
    int status = -1;
};

template <typename Work>
Ended InAChild(Work work)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        qInstallMessageHandler(nullptr);
        work();
        std::_Exit(0);
    }
    ::close(pipe[1]);
    Ended ended{Drained(pipe[0])};
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        ended.status = WEXITSTATUS(status);
    return ended;
}

} // namespace

// What readies the process for Qt, and what hears Qt's messages after.
class TestBeforeQt : public QObject {
    Q_OBJECT

private slots:
    // No library's search for a program may reach the frames' folder.
    void pathKeepsOnlyWholePaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("empty and relative entries") << QByteArray("/usr/bin:.::bin:/bin:") << QByteArray("/usr/bin:/bin");
        QTest::newRow("nothing whole: the system's own") << QByteArray(":.") << QByteArray("/bin:/usr/bin");
        QTest::newRow("whole already") << QByteArray("/usr/local/bin:/usr/bin") << QByteArray("/usr/local/bin:/usr/bin");
    }

    void pathKeepsOnlyWholePaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, kept);
        qputenv("PATH", path);

        app::PrepareForQt();

        QCOMPARE(qgetenv("PATH"), kept);
        app::QtStarted();
    }

    // Qt's look-up is quadratic in LANGUAGE's entries: it sees the first
    // few distinct ones, in the user's order.
    void languageKeepsItsFirstDistinctEntries_data()
    {
        QTest::addColumn<QByteArray>("languages");
        QTest::addColumn<QByteArray>("kept");
        QByteArrayList many;
        for (char letter = 'a'; many.size() <= qsizetype(app::kMostLanguages); ++letter)
            many.append(QByteArray("x") + letter);
        const QByteArray all = many.join(':');
        many.removeLast();
        QTest::newRow("duplicates and empty entries") << QByteArray(":de::fr:de:fr:es:") << QByteArray("de:fr:es");
        QTest::newRow("as many as it keeps") << many.join(':') << many.join(':');
        QTest::newRow("one more") << all << many.join(':');
        QTest::newRow("30,000 of one, then another")
            << QByteArray("de:").repeated(30000) + "fr" << QByteArray("de:fr");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
    }

    void languageKeepsItsFirstDistinctEntries()
    {
        QFETCH(QByteArray, languages);
        QFETCH(QByteArray, kept);
        qputenv("LANGUAGE", languages);

        app::PrepareForQt();

        QCOMPARE(qgetenv("LANGUAGE"), kept);
        qputenv("LANGUAGE", "");
        app::QtStarted();
    }

    // Where LANGUAGE is not set, Qt takes the others; it stays unset.
    void anUnsetLanguageStaysUnset()
    {
        const QByteArray before = qgetenv("LANGUAGE");
        qunsetenv("LANGUAGE");

        app::PrepareForQt();

        QVERIFY(!qEnvironmentVariableIsSet("LANGUAGE"));
        qputenv("LANGUAGE", before);
        app::QtStarted();
    }

    // A soft limit below what Qt needs is raised as far as the hard one
    // lets it; one above it stands.
    void lowSoftLimitsAreRaised_data()
    {
        QTest::addColumn<int>("resource");
        QTest::addColumn<int>("soft");
        QTest::addColumn<int>("raised");
        QTest::newRow("open files") << int(RLIMIT_NOFILE) << 8 << 16;
        QTest::newRow("open files, high already") << int(RLIMIT_NOFILE) << 512 << 512;
        QTest::newRow("stack") << int(RLIMIT_STACK) << 128 * 1024 << 256 * 1024;
    }

    void lowSoftLimitsAreRaised()
    {
        QFETCH(int, resource);
        QFETCH(int, soft);
        QFETCH(int, raised);
#ifdef TIVRANE_EMULATOR
        if (resource == RLIMIT_STACK)
            QSKIP("under " TIVRANE_EMULATOR " the stack limit is the emulator's, which takes the program's change"
                  " of it and keeps its own");
#endif
        rlimit saved{};
        QCOMPARE(::getrlimit(resource, &saved), 0);
        rlimit low{static_cast<rlim_t>(soft), saved.rlim_max};
        QCOMPARE(::setrlimit(resource, &low), 0);

        app::PrepareForQt();

        rlimit now{};
        QCOMPARE(::getrlimit(resource, &now), 0);
        QCOMPARE(now.rlim_cur, static_cast<rlim_t>(raised));
        QCOMPARE(now.rlim_max, saved.rlim_max);
        QCOMPARE(::setrlimit(resource, &saved), 0);
        app::QtStarted();
    }

    // A flood of Qt's messages is cut to ten a second, each whole on its
    // line.
    void qtsMessagesDoNotFlood()
    {
        // As in the program: no handler but Qt's own before ours.
        const QtMessageHandler testsOwn = qInstallMessageHandler(nullptr);
        app::PrepareForQt();
        app::QtStarted();
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        {
            StandardErrorTo toPipe(pipe[1]);
            for (int i = 0; i < 1000; ++i)
                qWarning("libpng warning: iCCP: known incorrect sRGB profile %d", i);
        }
        ::close(pipe[1]);
        const QList<QByteArray> lines = Drained(pipe[0]).split('\n');
        ::close(pipe[0]);
        QCOMPARE(lines.size(), 11); // ten, and what follows the last newline
        QCOMPARE(lines[0], QByteArray("libpng warning: iCCP: known incorrect sRGB profile 0"));
        QVERIFY(lines.last().isEmpty());
        qInstallMessageHandler(testsOwn);
    }

    // Where nobody reads, with no room or some but not enough for a
    // message, Qt's messages never wait: each that does not go whole is
    // counted, and the count said once there is room, in brackets, unlike
    // the report.
    void qtsMessagesThatFindNoRoomAreCountedAsLeftOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("room");
        QTest::newRow("a full pipe") << int(Unread::Pipe) << 0;
        QTest::newRow("a full terminal") << int(Unread::Terminal) << 0;
        QTest::newRow("a terminal with a little room") << int(Unread::Terminal) << 100;
    }

    void qtsMessagesThatFindNoRoomAreCountedAsLeftOut()
    {
        QFETCH(int, kind);
        QFETCH(int, room);
        const QtMessageHandler testsOwn = qInstallMessageHandler(nullptr);
        app::PrepareForQt();
        app::QtStarted();
        // A second of its own, which what earlier ones left out opens.
        QTest::qWait(1100);
        Unread before(Unread::Pipe);
        before.read();
        {
            StandardErrorTo toBefore(before.writingEnd());
            qWarning("a second of its own");
        }
        Unread nobody(static_cast<Unread::Kind>(kind));
        QVERIFY(nobody.full());
        QCOMPARE(nobody.read(static_cast<std::size_t>(room)).size(), room);
        const QByteArray longer(8000, 'x');
        QElapsedTimer took;
        took.start();
        QByteArray got;
        {
            StandardErrorTo unread(nobody.writingEnd());
            for (int i = 0; i < 3; ++i)
                qWarning("%s", longer.constData());
            QVERIFY(took.elapsed() < 500);
            nobody.read();
            QTest::qWait(1100);
            qWarning("one more");
            got = nobody.read();
        }
        qInstallMessageHandler(testsOwn);

        QVERIFY2(got.endsWith("[3 more messages from Qt left out]\none more\n"), got.right(60).constData());
        if (kind == Unread::Pipe)
            QCOMPARE(got, QByteArray("[3 more messages from Qt left out]\none more\n"));
    }

    // Where Qt cannot start its Wayland platform, the line names the
    // package that brings it.
    void aMissingWaylandPluginIsNamed()
    {
        const Ended ended = InAChild([] {
            qputenv("WAYLAND_DISPLAY", "wayland-0");
            app::PrepareForQt();
            QMessageLogger(nullptr, 0, nullptr, "qt.qpa.plugin")
                .warning("Could not find the Qt platform plugin \"wayland\" in \"\"");
            qFatal("This application failed to start because no Qt platform plugin could be initialized.");
        });

        QCOMPARE(ended.said, QByteArray("tivrane: cannot open a window: Qt's Wayland support is not installed "
                                        "(Debian's qt6-wayland)\n"));
        QCOMPARE(ended.status, 1);
    }

    // A display that goes away ends the program with a line of its own.
    void aLostDisplayIsSaidInOurWords_data()
    {
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("X11") << QByteArray("The X11 connection broke (error 1). Did the X11 server die?");
        QTest::newRow("Wayland") << QByteArray("The Wayland connection broke. Did the Wayland compositor die?");
    }

    void aLostDisplayIsSaidInOurWords()
    {
        QFETCH(QByteArray, said);
        const Ended ended = InAChild([&] {
            app::PrepareForQt();
            app::QtStarted();
            qWarning("%s", said.constData());
        });

        QCOMPARE(ended.said, QByteArray("tivrane: lost the connection to the display\n"));
        QCOMPARE(ended.status, 1);
    }
};

QTEST_GUILESS_MAIN(TestBeforeQt)
#include "tst_before_qt.moc"
