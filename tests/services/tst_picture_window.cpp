// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include <QAccessible>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "services/bmp/decoder.h"
#include "services/picture_window.h"
#include "tests/support/bmp_writer.h"
#include "window/main_window.h"

using services::Picture;
using services::PictureWindow;

namespace {

// Shows pictures in a real PictureWindow and compares what the platform then displays with the
// colours expected. Cases build the window from MainWindowCounting(); those that look at pixels
// open it through OpenAsStartUpDoes(), wait until it is exposed, pass a picture to SetPicture(),
// call Refresh() and read the result back through OnScreen(). The window's timer adds to the
// shared count through CountTick(), and init() sets it back to zero before each case, so ticks
// from one case do not count in the next.
int ticks = 0;
void CountTick()
{
    ++ticks;
}

services::WindowDefinition MainWindowCounting()
{
    // Works on a copy and replaces the tick handler alone, so title, state and interval under test
    // stay those of the program while a tick merely counts.
    services::WindowDefinition definition = window::MainWindowDefinition;
    definition.timer.onTick = CountTick;
    return definition;
}

// The colour's alpha survives only in a format that has an alpha channel; the default format is
// opaque. Fields of the picture other than its pixels keep their defaults.
Picture Filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    auto picture = std::make_shared<bmp::Picture>();
    picture->pixels = image;
    return picture;
}

// What the screen shows of the window, as the platform holds it.
QImage OnScreen(QWidget& widget)
{
    // One fixed format lets whole grabs be compared with each other, whatever format the platform
    // delivers.
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void OpenAsStartUpDoes(PictureWindow& window)
{
    // The definition starts maximized, so the state is set to normal before the sizes. These are
    // not pixels: 2085 by 2355 comes out as 139 by 157 pixels, 15 units to the pixel.
    window.SetWindowState(services::WindowState::Normal);
    window.SetWidth(2085);
    window.SetHeight(2355);
    window.Show();
}

} // namespace

class TestPictureWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { ticks = 0; }

    void isMadeHiddenFromItsDefinitionWithItsTimerRunning()
    {
        PictureWindow window(MainWindowCounting());

        QVERIFY(!window.widget().isVisible());
        QCOMPARE(window.widget().windowTitle(), QString("Tivrane"));
        QCOMPARE(window.widget().windowState(), Qt::WindowMaximized);
        const auto* timer = window.widget().findChild<QTimer*>("Timer1");
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(80));
        // A coarse timer may fire 5 % early or late.
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        // Waits in the event loop, without which the timer could not fire. Two ticks show that it
        // repeats; the check after it shows that running events did not bring the window up.
        QTRY_VERIFY(ticks >= 2);
        QVERIFY(!window.widget().isVisible());
    }

    // As a screen reader finds it, named as it is shown: before, an
    // accessibility event would start Qt's accessibility bridge before the
    // window is mapped.
    void saysWhatItShowsOnceShown()
    {
        PictureWindow window(MainWindowCounting());
        QVERIFY(window.widget().accessibleName().isEmpty());
        QVERIFY(window.widget().accessibleDescription().isEmpty());

        window.Show();

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window.widget());

        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window); // a frame to AT-SPI, not a filler
        QCOMPARE(accessible->text(QAccessible::Name), QString("Tivrane animation"));
        QCOMPARE(accessible->text(QAccessible::Description),
                 QString("Tivrane plays the frames Pic1001.bmp to Pic1040.bmp from the folder it is started in."));
    }

    void opensNormalAtItsOuterSize()
    {
        PictureWindow window(MainWindowCounting());

        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget()));

        QCOMPARE(window.widget().windowState(), Qt::WindowNoState);
        // The size asked for includes the frame, hence frameGeometry(). It is retried because the
        // window manager may add the frame after the window is exposed.
        QTRY_COMPARE(window.widget().frameGeometry().size(), QSize(139, 157));
    }

    void showsThePictureAtTopLeftOverItsBackground_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("opaque") << QImage::Format_RGB32 << QColor(Qt::red) << QColor(Qt::red);
        // Source-over on white: red stays 128 + 127 = 255, while green and blue keep 255 * 127 /
        // 255 = 127 of the white.
        QTest::newRow("half see-through") << QImage::Format_ARGB32_Premultiplied << QColor(255, 0, 0, 128)
                                          << QColor(255, 127, 127);
        QTest::newRow("see-through") << QImage::Format_ARGB32_Premultiplied << QColor(Qt::transparent)
                                     << QColor(Qt::white);
        // Formats Qt does not draw as they stand, made 32-bit where shown.
        QTest::newRow("24-bit rows") << QImage::Format_BGR888 << QColor(10, 200, 30) << QColor(10, 200, 30);
        QTest::newRow("16 bits a channel, half see-through")
            << QImage::Format_RGBA64_Premultiplied << QColor(255, 0, 0, 128) << QColor(255, 127, 127);
    }

    void showsThePictureAtTopLeftOverItsBackground()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QColor, colour);
        QFETCH(QColor, shown);
        PictureWindow window(MainWindowCounting());
        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget()));
        // Larger than the 30 by 20 picture, so that background is left to its right and below it.
        window.widget().resize(200, 180);
        const QSize size(30, 20);

        window.SetPicture(Filled(size, colour, format));
        window.Refresh();

        const QImage screen = OnScreen(window.widget());
        QCOMPARE(screen.size(), QSize(200, 180));
        QCOMPARE(screen.pixelColor(0, 0), shown);
        // The picture's last pixel is (29, 19); (30, 0) and (0, 20) are the first ones outside it,
        // so a picture shifted or scaled by a single pixel fails here.
        QCOMPARE(screen.pixelColor(size.width() - 1, size.height() - 1), shown);
        QCOMPARE(screen.pixelColor(size.width(), 0), QColor(Qt::white));
        QCOMPARE(screen.pixelColor(0, size.height()), QColor(Qt::white));
        QCOMPARE(screen.pixelColor(199, 179), QColor(Qt::white));
    }

    // A decoded see-through frame as it reaches the screen: red 229 at
    // alpha 152 over white is 240, 103, 103.
    void showsADecodedSeeThroughFrameExactly()
    {
        BmpLayout layout = bmp_writer::Layout(56, 32, 3);
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        // The pixel 0x98e50000 holds alpha 0x98 = 152 and red 0xe5 = 229 under the masks above.
        // Red becomes 229 * 152 / 255 + 103, about 239.5 and shown as 240; the white adds 255 -
        // 152 = 103 to each channel.
        const QByteArray file = bmp_writer::File(layout, 1, 1, bmp_writer::Rows(layout, 1, 1, {0x98e50000}));
        PictureWindow window(MainWindowCounting());
        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget()));

        window.SetPicture(std::make_shared<const bmp::Picture>(
            bmp::DecodePicture(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size()))));
        window.Refresh();

        QCOMPARE(OnScreen(window.widget()).pixelColor(0, 0), QColor(240, 103, 103));
    }

    // Rows read straight in the file's order, bottom row first, reach the
    // screen right way up, as the same picture decoded top-down does.
    void showsAPictureHeldBottomRowFirstRightWayUp_data()
    {
        QTest::addColumn<int>("bits");
        QTest::newRow("24-bit") << 24;
        QTest::newRow("8-bit") << 8;
    }

    void showsAPictureHeldBottomRowFirstRightWayUp()
    {
        QFETCH(int, bits);
        BmpLayout layout = bmp_writer::Layout(40, static_cast<std::uint16_t>(bits));
        // The condition on bits leaves the palette empty for the 24-bit row, whose values are
        // colours and not indices.
        for (int i = 0; bits == 8 && i < 256; ++i)
            layout.palette.push_back(qRgb(i, 255 - i, i / 2));
        constexpr int kSide = 300; // large enough for its rows to be read straight
        std::vector<std::uint64_t> values;
        // Values change from row to row, so a flipped picture cannot pass: at x = 5, row 9 has
        // index 32 in the 8-bit case, and its mirror, row 290, has 107.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                values.push_back(bits == 8 ? std::uint64_t((x + 3 * y) & 0xff) : std::uint64_t(x << 16 | y << 8 | 7));
        const QByteArray file = bmp_writer::File(layout, kSide, kSide, bmp_writer::Rows(layout, kSide, kSide, values));
        const auto decoded = [&](bmp::RowOrder order) {
            return std::make_shared<const bmp::Picture>(bmp::DecodePicture(
                reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size()), {}, order));
        };
        const Picture asStored = decoded(bmp::RowOrder::AsStored), topDown = decoded(bmp::RowOrder::TopDown);
        // Makes sure that the two pictures really hold their rows in opposite orders; otherwise
        // the comparison below would prove nothing.
        QCOMPARE(asStored->rows, bmp::Rows::BottomUp);
        QCOMPARE(topDown->rows, bmp::Rows::TopDown);
        PictureWindow window(MainWindowCounting());
        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget()));

        window.SetPicture(topDown);
        window.Refresh();
        const QImage expected = OnScreen(window.widget());
        window.SetPicture(asStored);
        window.Refresh();

        QCOMPARE(OnScreen(window.widget()), expected);
        // Two equally blank grabs would also match, so one pixel is tied to the decoded picture.
        // The grab reads as opaque, hence the alpha bits set on the other side.
        QCOMPARE(expected.pixel(5, 9), topDown->pixels.pixel(5, 9) | 0xff000000);
    }

    void refreshPaintsAtOnceAndANewPictureReplacesTheOld()
    {
        PictureWindow window(MainWindowCounting());
        OpenAsStartUpDoes(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window.widget()));
        Picture first = Filled(QSize(10, 10), Qt::blue);
        window.SetPicture(first);
        window.Refresh();

        window.SetPicture(Filled(QSize(5, 5), Qt::green));
        // No events run between SetPicture() and this grab, so the old blue still stands: the new
        // picture appears with Refresh().
        QCOMPARE(OnScreen(window.widget()).pixelColor(0, 0), QColor(Qt::blue));
        window.Refresh();

        const QImage screen = OnScreen(window.widget());
        QCOMPARE(screen.pixelColor(0, 0), QColor(Qt::green));
        // Inside the old 10 by 10 picture but outside the new 5 by 5 one, so the old pixels must
        // have been painted over.
        QCOMPARE(screen.pixelColor(7, 7), QColor(Qt::white));
        // The window has let go of the replaced picture, and the reference held here is the last.
        QCOMPARE(first.use_count(), 1);
    }
};

// Creates the application object before the cases run, which widgets need.
QTEST_MAIN(TestPictureWindow)
#include "tst_picture_window.moc"
