// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// A plain Qt program that plays what Tivrane plays, in a window of the
// same size, reading each frame on every tick with Qt's own reader
// (QImage, which for a BMP file is Qt's BMP reader). bench_program
// measures it as it measures tivrane.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "animation/animation.h"

namespace {

class QtReaderWindow : public QWidget {
public:
    QtReaderWindow()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, &QtReaderWindow::tick);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, m_picture);
    }

private:
    void tick()
    {
        m_frame = m_frame >= animation::kLastFrame ? animation::kLoopStart : m_frame + 1;
        m_picture = QImage(QString::fromStdString(animation::FrameFileName(m_frame)));
        repaint();
    }

    QImage m_picture;
    QTimer m_timer;
    int m_frame = animation::kFirstFrame - 1;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtReaderWindow window;
    window.setWindowTitle("Qt reader");
    window.resize(137, 132);
    window.show();
    return QApplication::exec();
}
