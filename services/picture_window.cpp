#include "picture_window.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <exception>

#include "fatal_error.h"
#include "twips.h"

namespace services {

namespace {

constexpr int kUnset = -1;

Qt::WindowStates QtWindowState(WindowState state)
{
    return state == WindowState::Maximized ? Qt::WindowMaximized : Qt::WindowNoState;
}

} // namespace

PictureWindow::PictureWindow(const WindowDefinition& definition)
    : m_background(definition.backgroundColour.red, definition.backgroundColour.green,
                   definition.backgroundColour.blue)
    , m_usesBackingImage(definition.backingImage)
    , m_outerSize(kUnset, kUnset)
    , m_onTick(definition.timer.onTick)
{
    setWindowTitle(QString::fromStdString(definition.caption));
    setGeometry(PixelsFromTwips(definition.clientLeft), PixelsFromTwips(definition.clientTop),
                PixelsFromTwips(definition.clientWidth), PixelsFromTwips(definition.clientHeight));
    setWindowState(QtWindowState(definition.windowState));
    // Every pixel of the client area is ours to paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(definition.timer.interval);
    connect(&m_timer, &QTimer::timeout, this, &PictureWindow::onTick);
    if (definition.timer.enabled)
        m_timer.start();
}

void PictureWindow::setState(WindowState state)
{
    setWindowState(QtWindowState(state));
}

void PictureWindow::setPicture(Picture picture)
{
    m_picture = std::move(picture);
    if (m_usesBackingImage)
        redrawBackingImage();
}

void PictureWindow::setOuterWidth(int pixels)
{
    m_outerSize.setWidth(pixels);
    fitToOuterSize();
}

void PictureWindow::setOuterHeight(int pixels)
{
    m_outerSize.setHeight(pixels);
    fitToOuterSize();
}

void PictureWindow::stopTimer()
{
    m_timer.stop();
}

// Qt delivers the tick; an exception must not cross its event loop, so an
// error ends the program here, after the report.
void PictureWindow::onTick()
{
    try {
        m_onTick();
    } catch (const std::exception& error) {
        stopTimer();
        ReportFatalError(this, error.what());
        QCoreApplication::exit(1);
    }
}

// The frame is known only after the window manager has mapped the window,
// so the client size is worked out again whenever the frame changes.
void PictureWindow::fitToOuterSize()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int width = m_outerSize.width() == kUnset
        ? this->width()
        : m_outerSize.width() - frame.left() - frame.right();
    const int height = m_outerSize.height() == kUnset
        ? this->height()
        : m_outerSize.height() - frame.top() - frame.bottom();
    resize(std::max(width, 1), std::max(height, 1));
}

bool PictureWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Qt learns the frame around the first paint after mapping, without a
    // move or resize to tell; resizing must wait until the paint is over.
    if (windowHandle() && windowHandle()->frameMargins() != m_frameMargins) {
        m_frameMargins = windowHandle()->frameMargins();
        QMetaObject::invokeMethod(this, &PictureWindow::fitToOuterSize, Qt::QueuedConnection);
    }
    return handled;
}

void PictureWindow::drawClientArea(QPainter& painter) const
{
    painter.fillRect(rect(), m_background);
    // At its own size in logical pixels: no scaling, so no smoothing either.
    if (m_picture)
        painter.drawImage(QRect(QPoint(0, 0), m_picture->size()), *m_picture);
}

void PictureWindow::redrawBackingImage()
{
    const qreal ratio = devicePixelRatio();
    if (m_backingImage.size() != size() * ratio) {
        m_backingImage = QImage(size() * ratio, QImage::Format_RGB32);
        m_backingImage.setDevicePixelRatio(ratio);
    }
    QPainter painter(&m_backingImage);
    drawClientArea(painter);
}

void PictureWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_usesBackingImage)
        redrawBackingImage();
}

void PictureWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_usesBackingImage) {
        drawClientArea(painter);
        return;
    }
    const QRect area = event->rect();
    const qreal ratio = m_backingImage.devicePixelRatio();
    painter.drawImage(area, m_backingImage,
                      QRectF(area.topLeft() * ratio, area.size() * ratio));
}

} // namespace services
