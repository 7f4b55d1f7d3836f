// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "services/fatal_error.h"
#include "services/picture_window.h"
#include "services/program.h"
#include "window/main_window.h"

namespace {

std::vector<std::string> dialogs;
void RecordDialog(QWidget*, const std::string& message)
{
    dialogs.push_back(message);
}

std::string failure;

void OpenTheWindow()
{
    services::Window& window = services::MainWindow();
    window.SetWindowState(services::WindowState::Normal);
    window.Show();
}

void OpenTheWindowThenFail()
{
    OpenTheWindow();
    throw services::PictureError(failure);
}

void Fail()
{
    throw services::PictureError(failure);
}

services::WindowDefinition MainWindowTickingInto(void (*onTick)())
{
    services::WindowDefinition definition = window::MainWindow;
    definition.timer.onTick = onTick;
    return definition;
}

// Descriptor 2 redirected to `to` while it lives.
class StandardErrorTo {
public:
    explicit StandardErrorTo(int to)
        : m_saved(::dup(STDERR_FILENO))
    {
        ::dup2(to, STDERR_FILENO);
    }
    ~StandardErrorTo()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StandardErrorTo(const StandardErrorTo&) = delete;
    StandardErrorTo& operator=(const StandardErrorTo&) = delete;

private:
    int m_saved;
};

// What the program writes to descriptor 2 while it lives.
class CapturedErrors {
public:
    CapturedErrors()
        : m_file(Opened())
        , m_redirect(m_file->handle())
    {
    }
    std::string text() const
    {
        std::string text(4096, '\0');
        const ssize_t got = ::pread(m_file->handle(), text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return text;
    }

private:
    static std::unique_ptr<QTemporaryFile> Opened()
    {
        auto file = std::make_unique<QTemporaryFile>();
        file->open();
        return file;
    }
    std::unique_ptr<QTemporaryFile> m_file;
    StandardErrorTo m_redirect;
};

int argc = 1;
char name[] = "tivrane";
char* argv[] = {name, nullptr};

} // namespace

// Each case makes its own Program, and with it its own QApplication.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dialogs.clear();
        services::SetErrorDialog(RecordDialog);
    }

    void firstCallMakesTheWindowHidden()
    {
        services::Program program(argc, argv, window::MainWindow);
        QVERIFY(!program.mainWindow());

        services::Window& window = services::MainWindow();

        QCOMPARE(program.mainWindow(), &window);
        QVERIFY(!program.mainWindow()->isVisible());
        QVERIFY(program.mainWindow()->timer().isActive());
        QCOMPARE(&services::MainWindow(), &window);
    }

    // Whatever the names in it hold, the report is one line, and the
    // dialog shows it as the line does.
    void failureIsReportedOnceAndEndsWithStatus1_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reported");
        const QByteArray plain = R"(cannot open picture "Pic1001.bmp" in /home/user/frames: no such file)";
        QTest::newRow("at start-up") << true << plain << plain;
        QTest::newRow("at a tick") << false << plain << plain;
        QTest::newRow("a newline and an escape sequence in the folder")
            << true << QByteArray("in /tmp/a\nb\x1b[2J: no such file") << QByteArray(R"(in /tmp/a\nb\x1b[2J: no such file)");
    }

    void failureIsReportedOnceAndEndsWithStatus1()
    {
        QFETCH(bool, atStartUp);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reported);
        failure = message.toStdString();
        const auto definition = MainWindowTickingInto(Fail);
        services::Program program(argc, argv, definition);
        CapturedErrors errors;

        QCOMPARE(program.Run(atStartUp ? OpenTheWindowThenFail : OpenTheWindow), 1);

        QCOMPARE(dialogs, std::vector<std::string>{reported.toStdString()});
        QCOMPARE(errors.text(), "tivrane: " + reported.toStdString() + "\n");
        QVERIFY(!program.mainWindow()->timer().isActive());
    }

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
        {
            StandardErrorTo full(pipe[1]);
            services::WriteToStandardError(services::ReportLine("cannot open picture"));
        }
        QCOMPARE(::fcntl(pipe[1], F_GETFL) & O_NONBLOCK, 0);
        ::close(pipe[1]);
        qint64 held = 0;
        for (char block[4096]; const ssize_t got = ::read(pipe[0], block, sizeof block);)
            held += got > 0 ? got : 0;
        ::close(pipe[0]);
        QCOMPARE(held, filled);
    }

    // Markup in a name would make the dialog load what it names: a FIFO
    // would block it, a device exhaust memory.
    void theDialogSaysWhatFailedAsPlainText()
    {
        services::Program program(argc, argv, window::MainWindow);
        services::PictureWindow window(window::MainWindow);
        const std::string message = R"(cannot open picture "Pic1001.bmp" in /tmp/<img src="fifo"><b>x</b>: no such file)";

        const auto box = services::ErrorBox(&window, message);

        QCOMPARE(box->windowTitle(), QString("Tivrane"));
        QCOMPARE(box->text(), QString::fromStdString(message));
        QCOMPARE(box->informativeText(),
                 QString("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
        const auto labels = box->findChildren<QLabel*>(QRegularExpression("^qt_msgbox_(informative)?label$"));
        QCOMPARE(labels.size(), 2);
        for (const QLabel* label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // Offscreen, a dialog would wait for ever for a user who cannot see it.
    void noDialogWhereNoScreenCanShowOne()
    {
        services::SetErrorDialog(nullptr);
        failure = "cannot open picture";
        services::Program program(argc, argv, window::MainWindow);
        CapturedErrors errors;

        QCOMPARE(program.Run(OpenTheWindowThenFail), 1);

        QCOMPARE(errors.text(), std::string("tivrane: cannot open picture\n"));
    }
};

QTEST_APPLESS_MAIN(TestProgram)
#include "tst_program.moc"
