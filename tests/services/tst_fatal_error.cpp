// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "services/fatal_error.h"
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

        QCOMPARE(QByteArray::fromStdString(services::ReportLine(text.toStdString())), "tivrane: " + shown + "\n");
    }

    // A pipe that is full and that nobody reads: the write gives up, and
    // leaves the descriptor as blocking as it found it.
    void reportToAFullPipeDoesNotHold()
    {
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        QCOMPARE(::fcntl(pipe[1], F_SETFL, O_NONBLOCK), 0);
        qint64 filled = 0;
        for (char block[4096]{}; ::write(pipe[1], block, sizeof block) > 0;)
            filled += sizeof block;
        QCOMPARE(errno, EAGAIN);
        QCOMPARE(::fcntl(pipe[1], F_SETFL, 0), 0);
        QElapsedTimer waited;
        waited.start();
        {
            StandardErrorTo full(pipe[1]);
            services::WriteToStandardError(services::ReportLine("cannot open picture"));
        }
        // It waits its second, and not much more, on a busy machine too.
        QVERIFY(waited.elapsed() >= 900 && waited.elapsed() < 5000);
        QCOMPARE(::fcntl(pipe[1], F_GETFL) & O_NONBLOCK, 0);
        ::close(pipe[1]);
        qint64 held = 0;
        for (char block[4096]; const ssize_t got = ::read(pipe[0], block, sizeof block);)
            held += got > 0 ? got : 0;
        ::close(pipe[0]);
        QCOMPARE(held, filled);
    }

    // The line goes out in one write, so that nothing another process
    // writes can come between its parts: a packet socket hands over each
    // write whole, as one receive.
    void reportIsOneWrite()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        const std::string line = services::ReportLine("cannot open picture \"" + std::string(3000, 'x') + "\"");
        {
            StandardErrorTo socket(pair[0]);
            services::WriteToStandardError(line);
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

        const auto box = services::ErrorBox(&window.widget(), window.widget().accessibleDescription(), message);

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
