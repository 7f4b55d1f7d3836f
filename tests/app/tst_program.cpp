// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTest>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "animation/animation.h"
#include "app/fatal_error.h"
#include "app/program.h"
#include "services/bmp/picture.h"
#include "window/main_window.h"
#include "services/services.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/standard_error.h"

namespace {

std::vector<std::string> dialogs;
// The dialog's help sentence, as the last dialog had it.
QString helpShown;

void RecordDialog(QWidget*, const QString& help, const std::string& message)
{
    dialogs.push_back(message);
    helpShown = help;
}

// The program's window, once made, and its timer.
QWidget* MadeWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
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
        m_path = folder.path();
        QDir::setCurrent(m_path);
    }
    ~InFolder() { QDir::setCurrent(m_saved); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    QString path() const { return m_path; }

private:
    QString m_saved;
    QTemporaryDir m_parent;
    QString m_path;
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

// Whether the application had its icon at each paint of the window.
std::vector<bool> iconAtPaints;

class PaintWatch : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            iconAtPaints.push_back(!QApplication::windowIcon().isNull());
        return false;
    }
} paintWatch;

bool showWindow = false;

// Ends the event loop once the application has its icon, or in 5 s.
void QuitOnceTheIconComes()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (!QApplication::windowIcon().isNull())
            QCoreApplication::quit();
    });
    poll->start(std::chrono::milliseconds(5));
    QTimer::singleShot(std::chrono::seconds(5), [] { QCoreApplication::quit(); });
}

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
        app::SetErrorDialog(RecordDialog);
    }

    // The window is the program's: there is none before it, it goes with
    // it, and a second owner beside it is refused.
    void theWindowLivesWithTheProgram()
    {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, services::MainWindow());
        {
            app::Program program(argc, argv, window::MainWindowDefinition);
            services::MainWindow();
            QVERIFY(MadeWindow());
            QVERIFY_THROWS_EXCEPTION(std::logic_error, app::MainWindowOwner second(window::MainWindowDefinition));
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, services::MainWindow());
    }

    void firstCallMakesTheWindowHidden()
    {
        app::Program program(argc, argv, window::MainWindowDefinition);
        QVERIFY(!MadeWindow());

        services::Window& window = services::MainWindow();

        QVERIFY(MadeWindow());
        QVERIFY(!MadeWindow()->isVisible());
        QCOMPARE(MadeWindow()->windowTitle(), QString("Tivrane"));
        QVERIFY(Timer1() && Timer1()->isActive());
        QCOMPARE(&services::MainWindow(), &window);
        // The executable's version record, and the name the desktop knows.
        QCOMPARE(QApplication::applicationVersion(), QString("1.00"));
        QCOMPARE(QApplication::applicationName(), QString("tivrane"));
    }

    // The icon comes once the first frame is on screen, which does not need
    // it, and from PNGs, so that no SVG plugin is loaded for it; where the
    // window is never painted, it comes all the same.
    void iconComesOnceTheFirstFrameIsOnScreen_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("never shown") << false;
    }

    void iconComesOnceTheFirstFrameIsOnScreen()
    {
        QFETCH(bool, shown);
        showWindow = shown;
        iconAtPaints.clear();
        app::Program program(argc, argv, window::MainWindowDefinition);

        QCOMPARE(program.Run([] {
            services::Window& window = services::MainWindow();
            MadeWindow()->installEventFilter(&paintWatch);
            // No frames to play here.
            Timer1()->stop();
            if (showWindow)
                window.Show();
            QVERIFY(QApplication::windowIcon().isNull());
            QuitOnceTheIconComes();
        }), 0);

        QCOMPARE(QApplication::windowIcon().availableSizes(),
                 (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
        QCOMPARE(iconAtPaints.empty(), !shown);
        if (shown)
            QCOMPARE(iconAtPaints.front(), false);
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("svg"));
        QApplication::setWindowIcon({});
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
            QImage frame(130, 130, QImage::Format_RGB32);
            frame.fill(Qt::red);
            QVERIFY(frame.save("Pic1001.bmp", "BMP"));
        }
        const std::string report =
            reported.arg(folderName.isEmpty() ? folder.path() : QFileInfo(folder.path()).path()).toStdString();
        app::Program program(argc, argv, window::MainWindowDefinition);
        CapturedErrors errors;

        QCOMPARE(program.Run(animation::StartUp), 1);

        QCOMPARE(dialogs, std::vector<std::string>{report});
        QCOMPARE(helpShown, QString("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
        QCOMPARE(errors.text(), "tivrane: " + report + "\n");
        QVERIFY(Timer1() && !Timer1()->isActive());
    }

    // A frame too large to be held beside the one on show is read once the
    // window has given that one up; a frame that fits is read beside it.
    void givesUpTheShownPictureOnlyForAFrameTooLargeToHoldBesideIt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("small") << 8 << 8 << false;
        QTest::newRow("RLE8 too large to hold twice") << 4096 << 15350 << true;
    }

    void givesUpTheShownPictureOnlyForAFrameTooLargeToHoldBesideIt()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, givenUp);
        const InFolder folder;
        BmpLayout layout = bmp_writer::Layout(40, 8, 1);
        layout.palette.assign(256, qRgb(0, 0, 255));
        QFile file("Pic1001.bmp");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bmp_writer::File(layout, width, height, QByteArray::fromHex("0001")));
        file.close();
        app::Program program(argc, argv, window::MainWindowDefinition);
        auto picture = std::make_shared<bmp::Picture>();
        picture->pixels = QImage(4, 4, QImage::Format_RGB32);
        std::shared_ptr<const bmp::Picture> shown = std::move(picture);
        const std::weak_ptr<const bmp::Picture> watched = shown;
        services::MainWindow().SetPicture(std::move(shown));

        const services::Picture next = services::OpenPicture("Pic1001.bmp");

        QCOMPARE(next->size(), QSize(width, height));
        QCOMPARE(watched.expired(), givenUp);
    }

    // Offscreen, a dialog would wait for ever for a user who cannot see it.
    void noDialogWhereNoScreenCanShowOne()
    {
        app::SetErrorDialog(nullptr);
        const InFolder empty;
        app::Program program(argc, argv, window::MainWindowDefinition);
        CapturedErrors errors;

        QCOMPARE(program.Run(animation::StartUp), 1);

        QCOMPARE(errors.text(),
                 "tivrane: cannot open picture \"Pic1001.bmp\" in " + empty.path().toStdString() + ": no such file\n");
    }
};

QTEST_APPLESS_MAIN(TestProgram)
#include "tst_program.moc"
