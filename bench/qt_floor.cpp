// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Qt's own floor for the whole program: a window of the same size that
// repaints one constant picture every 80 ms and reads nothing after its
// first frame. What it costs, the toolkit costs; bench_program measures it
// as it measures tivrane.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class ConstantPicture : public QWidget {
public:
    explicit ConstantPicture(QImage picture)
        : m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] { repaint(); });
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
    QImage m_picture;
    QTimer m_timer;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ConstantPicture window(QImage("Pic1001.bmp"));
    window.setWindowTitle("Qt floor");
    window.setGeometry(4, 22, 137, 132);
    window.show();
    return QApplication::exec();
}
