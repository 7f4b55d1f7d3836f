#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <iostream>
#include <sstream>

#include "services/defined_window.h"
#include "services/fatal_error.h"
#include "window/main_window.h"

using services::DefinedWindow;
using services::Picture;

namespace {

int ticks = 0;
void CountTick()
{
    ++ticks;
}

void FailTick()
{
    throw services::PictureError("cannot open picture \"Pic1002.bmp\": no such file");
}

std::vector<std::string> dialogs;
void RecordDialog(QWidget*, const std::string& message)
{
    dialogs.push_back(message);
}

services::WindowDefinition MainWindowTickingInto(void (*onTick)())
{
    services::WindowDefinition definition = window::MainWindow;
    definition.timer.onTick = onTick;
    return definition;
}

Picture Filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return std::make_shared<const QImage>(image);
}

// What the screen shows of the window, as the platform holds it.
QImage OnScreen(QWidget& widget)
{
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void OpenAsStartUpDoes(DefinedWindow& window)
{
    window.SetWindowState(services::WindowState::Normal);
    window.SetWidth(2085);
    window.SetHeight(2355);
    window.Show();
}

} // namespace

class TestPictureWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        ticks = 0;
        dialogs.clear();
    }

    void firstOperationCreatesTheWindowHiddenWithItsTimerRunning()
    {
        const auto definition = MainWindowTickingInto(CountTick);
        DefinedWindow window(definition);
        QVERIFY(!window.created());

        window.SetWindowState(services::WindowState::Normal);

        QVERIFY(window.created());
        QVERIFY(!window.created()->isVisible());
        QCOMPARE(window.created()->windowTitle(), QString("Tivrane"));
        QVERIFY(window.created()->timer().isActive());
        QCOMPARE(window.created()->timer().intervalAsDuration(), std::chrono::milliseconds(80));
        QTRY_VERIFY(ticks >= 2);
        QVERIFY(!window.created()->isVisible());
    }

    void opensNormalAtItsOuterSize()
    {
        const auto definition = MainWindowTickingInto(CountTick);
        DefinedWindow window(definition);
        window.SetPicture(nullptr);
        QCOMPARE(window.created()->windowState(), Qt::WindowMaximized);

        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.created()));

        QCOMPARE(window.created()->windowState(), Qt::WindowNoState);
        QTRY_COMPARE(window.created()->frameGeometry().size(), QSize(139, 157));
    }

    void showsThePictureAtTopLeftOnWhite()
    {
        const auto definition = MainWindowTickingInto(CountTick);
        DefinedWindow window(definition);
        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.created()));
        window.created()->resize(200, 180);
        const QSize size(30, 20);

        window.SetPicture(Filled(size, Qt::red));
        window.Refresh();

        const QImage screen = OnScreen(*window.created());
        QCOMPARE(screen.size(), QSize(200, 180));
        QCOMPARE(screen.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(screen.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
        QCOMPARE(screen.pixelColor(size.width(), 0), QColor(Qt::white));
        QCOMPARE(screen.pixelColor(0, size.height()), QColor(Qt::white));
        QCOMPARE(screen.pixelColor(199, 179), QColor(Qt::white));
    }

    void refreshPaintsAtOnceAndANewPictureReplacesTheOld()
    {
        const auto definition = MainWindowTickingInto(CountTick);
        DefinedWindow window(definition);
        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.created()));
        Picture first = Filled(QSize(10, 10), Qt::blue);
        window.SetPicture(first);
        window.Refresh();

        window.SetPicture(Filled(QSize(5, 5), Qt::green));
        QCOMPARE(OnScreen(*window.created()).pixelColor(0, 0), QColor(Qt::blue));
        window.Refresh();

        const QImage screen = OnScreen(*window.created());
        QCOMPARE(screen.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(screen.pixelColor(7, 7), QColor(Qt::white));
        QCOMPARE(first.use_count(), 1);
    }

    void failingTickStopsTheTimerAndReportsOnce()
    {
        services::SetErrorDialog(RecordDialog);
        std::ostringstream captured;
        std::streambuf* const standardError = std::cerr.rdbuf(captured.rdbuf());
        const auto definition = MainWindowTickingInto(FailTick);
        DefinedWindow window(definition);
        OpenAsStartUpDoes(window);

        QTRY_COMPARE(dialogs.size(), size_t(1));
        QTest::qWait(250);
        std::cerr.rdbuf(standardError);

        QCOMPARE(dialogs.size(), size_t(1));
        QCOMPARE(dialogs.front(), std::string("cannot open picture \"Pic1002.bmp\": no such file"));
        QCOMPARE(captured.str(), std::string("tivrane: cannot open picture \"Pic1002.bmp\": no such file\n"));
        QVERIFY(!window.created()->timer().isActive());
    }
};

QTEST_MAIN(TestPictureWindow)
#include "tst_picture_window.moc"
