// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "animation/animation.h"
#include "services/fatal_error.h"
#include "services/picture_window.h"
#include "services/program.h"
#include "window/main_window.h"

namespace {

// Makes services::Program fail and checks both places its report goes: the dialog, replaced by
// RecordDialog(), which stores messages here, and descriptor 2, read back through CapturedErrors.
// Cases that run the program do so inside an InFolder, because the frames are looked for in the
// current folder. Others check the report line's escaping, writing it to a full pipe, and the
// error box itself. init() empties the record and installs the recorder before each case, so a
// case that wants other behaviour sets it afterwards.
std::vector<std::string> dialogs;
void RecordDialog(services::PictureWindow*, const std::string& message)
{
    dialogs.push_back(message);
}

// The program's window, once made, and its timer.
QWidget* MadeWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Null for several top-level widgets as well as for none, so a stray second window also fails
    // the checks built on this.
    return windows.size() == 1 ? windows.first() : nullptr;
}

QTimer* Timer1()
{
    return MadeWindow() ? MadeWindow()->findChild<QTimer*>("Timer1") : nullptr;
}

// A folder the test works in, left when it ends.
class InFolder {
public:
    explicit InFolder(const QString& name = {})
        : m_saved(QDir::currentPath())
    {
        QDir folder(m_parent.path());
        if (!name.isEmpty()) {
            folder.mkdir(name);
            folder.cd(name);
        }
        // Taken after the optional step into the named subfolder, so path() ends in that name when
        // one is given.
        m_path = folder.path();
        QDir::setCurrent(m_path);
    }
    // Runs before the members are destroyed, so the process has left the folder by the time
    // QTemporaryDir removes it.
    ~InFolder() { QDir::setCurrent(m_saved); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    QString path() const { return m_path; }

private:
    QString m_saved;
    QTemporaryDir m_parent;
    QString m_path;
};

// Descriptor 2 redirected to `to` while it lives.
class StandardErrorTo {
public:
    // Keeps a duplicate of the old descriptor 2 for the destructor to put back. The caller still
    // owns `to` and closes it.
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
        // Reads at offset 0 with pread, which leaves the file offset alone: descriptor 2 shares
        // that offset, and moving it would misplace later writes. At most 4096 bytes are returned,
        // and none if the read fails.
        std::string text(4096, '\0');
        const ssize_t got = ::pread(m_file->handle(), text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return text;
    }

private:
    static std::unique_ptr<QTemporaryFile> Opened()
    {
        auto file = std::make_unique<QTemporaryFile>();
        // The file has a descriptor only once it is open, and the redirect needs that descriptor.
        file->open();
        return file;
    }
    // Must stay declared before m_redirect: the file is then open when the redirect takes its
    // handle, and descriptor 2 is restored before the file closes.
    std::unique_ptr<QTemporaryFile> m_file;
    StandardErrorTo m_redirect;
};

// Static, because QApplication keeps a reference to argc and uses argv for as long as it lives.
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
        services::Program program(argc, argv);
        // Constructing the program makes no window; the first call of MainWindow() does, and later
        // calls return the same one.
        QVERIFY(!MadeWindow());

        services::Window& window = services::MainWindow();

        QVERIFY(MadeWindow());
        QVERIFY(!MadeWindow()->isVisible());
        QCOMPARE(MadeWindow()->windowTitle(), QString("Tivrane"));
        QVERIFY(Timer1() && Timer1()->isActive());
        QCOMPARE(&services::MainWindow(), &window);
    }

    // Whatever the names in it hold, the report is one line, and the
    // dialog shows it as the line does.
    void failureIsReportedOnceAndEndsWithStatus1_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<bool>("firstFramePresent");
        QTest::addColumn<QString>("reported");
        QTest::newRow("at start-up") << "" << false << R"(cannot open picture "Pic1001.bmp" in %1: no such file)";
        QTest::newRow("at the tick that needs the second frame")
            << "" << true << R"(cannot open picture "Pic1002.bmp" in %1: no such file)";
        // The folder's name holds a real newline and escape byte, while the raw string expects
        // them spelt out with backslashes.
        QTest::newRow("a newline and an escape sequence in the folder's name")
            << "a\nb\x1b[2J" << false << R"(cannot open picture "Pic1001.bmp" in %1/a\nb\x1b[2J: no such file)";
    }

    void failureIsReportedOnceAndEndsWithStatus1()
    {
        QFETCH(QString, folderName);
        QFETCH(bool, firstFramePresent);
        QFETCH(QString, reported);
        const InFolder folder(folderName);
        if (firstFramePresent) {
            // With the first frame in place, start-up succeeds and the failure comes from a timer
            // tick instead.
            QImage frame(130, 130, QImage::Format_RGB32);
            frame.fill(Qt::red);
            QVERIFY(frame.save("Pic1001.bmp", "BMP"));
        }
        const std::string report =
            reported.arg(folderName.isEmpty() ? folder.path() : QFileInfo(folder.path()).path()).toStdString();
        services::Program program(argc, argv);
        CapturedErrors errors;

        QCOMPARE(program.Run(animation::StartUp), 1);

        QCOMPARE(dialogs, std::vector<std::string>{report});
        QCOMPARE(errors.text(), "tivrane: " + report + "\n");
        // A timer still running would tick again and could report the same failure twice.
        QVERIFY(Timer1() && !Timer1()->isActive());
    }

    void reportLineEscapesWhatATerminalWouldActOn_data()
    {
        // Byte arrays, because a QString could not carry the malformed UTF-8 of some rows
        // unchanged.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letters beyond ASCII stay") << QByteArray("Bilder/Ärger/日本") << QByteArray("Bilder/Ärger/日本");
        QTest::newRow("newline, tab, carriage return") << QByteArray("a\nb\tc\rd") << QByteArray(R"(a\nb\tc\rd)");
        QTest::newRow("backslash") << QByteArray(R"(a\b)") << QByteArray(R"(a\\b)");
        QTest::newRow("escape and delete") << QByteArray("\x1b]0;x\x07\x7f") << QByteArray(R"(\x1b]0;x\x07\x7f)");
        QTest::newRow("bytes that are no UTF-8") << QByteArray("\xff\xfe") << QByteArray(R"(\xff\xfe)");
        // 0xc0 0xaf would decode to 0x2f, a slash, in two bytes where one is enough, which UTF-8
        // forbids.
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QByteArray(R"(\xc0\xaf)");
        QTest::newRow("a sequence cut short") << QByteArray("x\xe2\x80") << QByteArray(R"(x\xe2\x80)");
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray(R"(\xed\xa0\x80)");
        // This row and the two after it are well-formed UTF-8, for U+009B, U+202E and U+2028, yet
        // are escaped byte by byte.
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
        // Non-blocking while it is filled, so that the loop ends with EAGAIN instead of hanging.
        // Linux writes blocks of up to 4096 bytes to a pipe whole or not at all, so counting full
        // blocks is exact.
        QCOMPARE(::fcntl(pipe[1], F_SETFL, O_NONBLOCK), 0);
        qint64 filled = 0;
        for (char block[4096]{}; ::write(pipe[1], block, sizeof block) > 0;)
            filled += sizeof block;
        QCOMPARE(errno, EAGAIN);
        // Blocking again, so that a plain write to the full pipe would wait for ever.
        QCOMPARE(::fcntl(pipe[1], F_SETFL, 0), 0);
        {
            StandardErrorTo full(pipe[1]);
            services::WriteToStandardError(services::ReportLine("cannot open picture"));
        }
        // Descriptor 2 was a duplicate of this end and shared its status flags, so a non-blocking
        // flag left behind there would show here.
        QCOMPARE(::fcntl(pipe[1], F_GETFL) & O_NONBLOCK, 0);
        ::close(pipe[1]);
        qint64 held = 0;
        for (char block[4096]; const ssize_t got = ::read(pipe[0], block, sizeof block);)
            held += got > 0 ? got : 0;
        ::close(pipe[0]);
        // Not a byte of the report got into the pipe.
        QCOMPARE(held, filled);
    }

    // Markup in a name would make the dialog load what it names: a FIFO
    // would block it, a device exhaust memory.
    void theDialogSaysWhatFailedAsPlainText()
    {
        // Provides the QApplication that the window and the box below need.
        services::Program program(argc, argv);
        services::PictureWindow window(window::MainWindowDefinition);
        const std::string message = R"(cannot open picture "Pic1001.bmp" in /tmp/<img src="fifo"><b>x</b>: no such file)";

        const auto box = services::ErrorBox(&window, message);

        QCOMPARE(box->windowTitle(), QString("Tivrane"));
        QCOMPARE(box->text(), QString::fromStdString(message));
        QCOMPARE(box->informativeText(),
                 QString("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
        // These are the object names Qt itself gives the labels of the text and the informative
        // text. The count makes sure that the loop below has something to check.
        const auto labels = box->findChildren<QLabel*>(QRegularExpression("^qt_msgbox_(informative)?label$"));
        QCOMPARE(labels.size(), 2);
        for (const QLabel* label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // Offscreen, a dialog would wait for ever for a user who cannot see it.
    void noDialogWhereNoScreenCanShowOne()
    {
        // Takes out the recorder that init() installed, so the program decides for itself whether
        // to show a dialog. If it opened one, Run() would not return.
        services::SetErrorDialog(nullptr);
        const InFolder empty;
        services::Program program(argc, argv);
        CapturedErrors errors;

        QCOMPARE(program.Run(animation::StartUp), 1);

        QCOMPARE(errors.text(),
                 "tivrane: cannot open picture \"Pic1001.bmp\" in " + empty.path().toStdString() + ": no such file\n");
    }
};

// No application object is made here, as each Program brings its own and Qt allows one at a time.
QTEST_APPLESS_MAIN(TestProgram)
#include "tst_program.moc"
