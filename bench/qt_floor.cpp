// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Qt's own figures for the whole program, built twice. qt_floor: a window
// of the same size that repaints one constant picture every 80 ms and
// reads nothing after its first frame; what it costs, the toolkit costs.
// qt_reader (TIVRANE_READ_EVERY_TICK): a plain Qt program that plays what
// Tivrane plays, reading each frame on every tick with Qt's own reader.
// read_floor (TIVRANE_READ_FILE_EVERY_TICK): qt_floor that also reads the
// next frame's file whole on every tick, decoding nothing: the floor of a
// program that must read every frame from disk. bench_program measures
// them as it measures tivrane.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "animation/animation.h"
#include "bench/timing.h"

namespace {

#ifdef TIVRANE_READ_EVERY_TICK
constexpr bool kReadsEveryTick = true;
#else
constexpr bool kReadsEveryTick = false;
#endif
#ifdef TIVRANE_READ_FILE_EVERY_TICK
constexpr bool kReadsFileEveryTick = true;
#else
constexpr bool kReadsFileEveryTick = false;
#endif

const QSize kOuterSize(services::PixelsFromTwips(animation::kOuterWidthTwips),
                       services::PixelsFromTwips(animation::kOuterHeightTwips));

// In the format the window paints fastest, whatever the file's kind: a
// floor painted through a slower path of Qt's would flatter what it is
// compared with.
QImage Frame(int number)
{
    return QImage(QString::fromStdString(animation::FrameFileName(number))).convertToFormat(QImage::Format_RGB32);
}

class QtWindow : public QWidget {
public:
    QtWindow()
        : m_picture(Frame(animation::kFirstFrame))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, &QtWindow::tick);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(80);
    }

protected:
    // Tivrane's outer size, once the window manager's frame is known: the
    // same client area to paint.
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const bool known = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0
            && frame.bottom() >= 0;
        if (!m_fitted && known) {
            m_fitted = true;
            QMetaObject::invokeMethod(this, [this, frame] { resize(kOuterSize.shrunkBy(frame)); }, Qt::QueuedConnection);
        }
        return handled;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, m_picture);
    }

private:
    void tick()
    {
        if (kReadsEveryTick || kReadsFileEveryTick)
            m_frame = m_frame >= animation::kLastFrame ? animation::kLoopStart : m_frame + 1;
        if (kReadsEveryTick)
            m_picture = Frame(m_frame);
        if (kReadsFileEveryTick)
            m_floor.read(animation::FrameFileName(m_frame).c_str());
        repaint();
    }

    QImage m_picture;
    timing::ReadFloor m_floor;
    QTimer m_timer;
    int m_frame = animation::kFirstFrame - 1;
    bool m_fitted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtWindow window;
    window.setWindowTitle(kReadsEveryTick ? "Qt reader" : "Qt floor");
    window.resize(kOuterSize);
    window.show();
    return QApplication::exec();
}
