// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/fatal_error.h"
#include "services/picture_window.h"
#include "tests/support/standard_error.h"
#include "window/main_window.h"

// The report: its line, its writing, its dialog.
class TestFatalError : public QObject {
    Q_OBJECT

private slots:
    void reportLineEscapesWhatATerminalWouldActOn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letters beyond ASCII stay") << QByteArray("Bilder/Ärger/日本") << QByteArray("Bilder/Ärger/日本");
        QTest::newRow("newline, tab, carriage return") << QByteArray("a\nb\tc\rd") << QByteArray(R"(a\nb\tc\rd)");
        QTest::newRow("backslash") << QByteArray(R"(a\b)") << QByteArray(R"(a\\b)");
        QTest::newRow("escape and delete") << QByteArray("\x1b]0;x\x07\x7f") << QByteArray(R"(\x1b]0;x\x07\x7f)");
        QTest::newRow("bytes that are no UTF-8") << QByteArray("\xff\xfe") << QByteArray(R"(\xff\xfe)");
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QByteArray(R"(\xc0\xaf)");
        QTest::newRow("a sequence cut short") << QByteArray("x\xe2\x80") << QByteArray(R"(x\xe2\x80)");
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray(R"(\xed\xa0\x80)");
        QTest::newRow("a C1 control sequence introducer") << QByteArray("\xc2\x9b") << QByteArray(R"(\xc2\x9b)");
        QTest::newRow("right-to-left override") << QByteArray("\xe2\x80\xae") << QByteArray(R"(\xe2\x80\xae)");
        QTest::newRow("line separator") << QByteArray("\xe2\x80\xa8") << QByteArray(R"(\xe2\x80\xa8)");
        QTest::newRow("a lead byte past UTF-8's") << QByteArray("\xf8\x90\x80\x80") << QByteArray(R"(\xf8\x90\x80\x80)");
    }

    void reportLineEscapesWhatATerminalWouldActOn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);

        QCOMPARE(QByteArray::fromStdString(app::ReportLine(text.toStdString())), "tivrane: " + shown + "\n");
    }

    // Somewhere nobody reads, with no room for the line or some room but
    // not all it needs: the write gives up within its second, and leaves
    // the shared descriptor as blocking as it found it.
    void reportWhereNobodyReadsDoesNotHold_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("room");
        QTest::newRow("a full pipe") << int(Unread::Pipe) << 0;
        QTest::newRow("a full terminal") << int(Unread::Terminal) << 0;
        QTest::newRow("a terminal with a little room") << int(Unread::Terminal) << 100;
        QTest::newRow("a full socket") << int(Unread::Socket) << 0;
    }

    void reportWhereNobodyReadsDoesNotHold()
    {
        QFETCH(int, kind);
        QFETCH(int, room);
        Unread nobody(static_cast<Unread::Kind>(kind));
        QVERIFY(nobody.full());
        QCOMPARE(nobody.read(static_cast<std::size_t>(room)).size(), room);
        // Longer than the room a terminal makes when a little is read.
        const std::string line = app::ReportLine("cannot open picture \"" + std::string(8000, 'x') + "\"");
        QElapsedTimer waited;
        waited.start();
        bool written = true;
        {
            StandardErrorTo unread(nobody.writingEnd());
            written = app::WriteToStandardError(line);
        }

        QVERIFY(!written);
        // It waits its second, and not much more, on a busy machine too.
        QVERIFY2(waited.elapsed() >= 900 && waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(::fcntl(nobody.writingEnd(), F_GETFL) & O_NONBLOCK, 0);
        if (kind != Unread::Terminal)
            QCOMPARE(nobody.read().size(), nobody.filled());
    }

    // A line cut short where nobody read is ended before the next one, so
    // that the report starts a line of its own.
    void aLineCutShortIsEndedFirst()
    {
        Unread terminal(Unread::Terminal);
        QVERIFY(terminal.full());
        QCOMPARE(terminal.read(100).size(), 100);
        // The terminal makes that room a moment after its other end is read.
        pollfd room{terminal.writingEnd(), POLLOUT, 0};
        QVERIFY(::poll(&room, 1, 5000) > 0);
        QByteArray got;
        {
            StandardErrorTo unread(terminal.writingEnd());
            QVERIFY(!app::WriteToStandardError(std::string(8000, 'x') + "\n", std::chrono::milliseconds(0)));
            got = terminal.read();
            QVERIFY(app::WriteToStandardError(app::ReportLine("cannot open picture")));
        }
        got += terminal.read();

        QVERIFY2(got.endsWith("x\ntivrane: cannot open picture\n"), got.right(60).constData());
    }

    // A file takes the line where its descriptor stands, after what it
    // holds: a description of its own would write from its start.
    void reportToAFileFollowsWhatItHolds()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(file.write("what came before\n") > 0 && file.flush());
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(::lseek(fd, 0, SEEK_END) > 0);
        bool written = false;
        {
            StandardErrorTo toFile(fd);
            written = app::WriteToStandardError(app::ReportLine("cannot open picture"));
        }
        ::close(fd);

        QVERIFY(written);
        QVERIFY(file.seek(0));
        QCOMPARE(file.readAll(), QByteArray("what came before\ntivrane: cannot open picture\n"));
    }

    // The line goes out in one write, so that nothing another process
    // writes can come between its parts: a packet socket hands over each
    // write whole, as one receive.
    void reportIsOneWrite()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        const std::string line = app::ReportLine("cannot open picture \"" + std::string(3000, 'x') + "\"");
        {
            StandardErrorTo socket(pair[0]);
            app::WriteToStandardError(line);
        }
        char received[8192];
        const ssize_t got = ::recv(pair[1], received, sizeof received, MSG_DONTWAIT);
        ::close(pair[0]);
        ::close(pair[1]);

        QCOMPARE(std::string(received, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), line);
    }

    // Markup in a name would make the dialog load what it names: a FIFO
    // would block it, a device exhaust memory.
    void theDialogSaysWhatFailedAsPlainText()
    {
        services::PictureWindow window(window::MainWindowDefinition);
        const std::string message = R"(cannot open picture "Pic1001.bmp" in /tmp/<img src="fifo"><b>x</b>: no such file)";

        const auto box = app::ErrorBox(&window.widget(), QString::fromStdString(window::MainWindowDefinition.description()), message);

        QCOMPARE(box->windowTitle(), QString("Tivrane"));
        QCOMPARE(box->text(), QString::fromStdString(message));
        QCOMPARE(box->informativeText(),
                 QString("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
        const auto labels = box->findChildren<QLabel*>(QRegularExpression("^qt_msgbox_(informative)?label$"));
        QCOMPARE(labels.size(), 2);
        for (const QLabel* label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestFatalError)
#include "tst_fatal_error.moc"
