// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The window the animation plays in: our operations on it, and Qt's
// widget that paints it.

#include "picture_window.h"

#include <QAccessibleWidget>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "services/bmp/shown_part.h"
#include "translated.h"

namespace services {

namespace {

constexpr int kUnset = -1;

Qt::WindowStates QtWindowState(WindowState state)
{
    return state == WindowState::Maximized ? Qt::WindowMaximized : Qt::WindowNoState;
}

} // namespace

PictureWindow::PictureWindow(const WindowDefinition& definition)
    : m_widget(QColor(definition.backgroundColour.red, definition.backgroundColour.green,
                      definition.backgroundColour.blue),
               QPoint(PixelsFromTwips(definition.clientLeft), PixelsFromTwips(definition.clientTop)))
    , m_accessibleName(QString::fromStdString(Translated("PictureWindow", "%1 animation").With({definition.caption})))
    , m_accessibleDescription(QString::fromStdString(definition.description()))
{
    m_widget.setWindowTitle(QString::fromStdString(definition.caption));
    m_widget.setGeometry(QRect(QPoint(PixelsFromTwips(definition.clientLeft), PixelsFromTwips(definition.clientTop)),
                               QSize(PixelsFromTwips(definition.clientWidth), PixelsFromTwips(definition.clientHeight))));
    m_widget.setWindowState(QtWindowState(definition.windowState));
    m_widget.setAttribute(Qt::WA_PaintOnScreen, !definition.backingImage);

    m_timer.setParent(&m_widget);
    m_timer.setObjectName(QString::fromUtf8(definition.timer.name.data(), static_cast<qsizetype>(definition.timer.name.size())));
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(definition.timer.interval);
    QObject::connect(&m_timer, &QTimer::timeout, &m_widget, definition.timer.onTick);
    if (definition.timer.enabled)
        m_timer.start();
}

void PictureWindow::SetWindowState(WindowState state)
{
    m_widget.setWindowState(QtWindowState(state));
}

void PictureWindow::SetWidth(Twips outerWidth)
{
    m_widget.setOuterWidth(PixelsFromTwips(outerWidth));
}

void PictureWindow::SetHeight(Twips outerHeight)
{
    m_widget.setOuterHeight(PixelsFromTwips(outerHeight));
}

void PictureWindow::Show()
{
    m_widget.show();
    // A screen reader would find a nameless, undescribed filler otherwise.
    // Given once the window is shown, before the event loop lets a screen
    // reader ask: Qt starts its accessibility bridge and the bridge's D-Bus
    // connection (4 ms when measured) at the first accessibility event,
    // which is then the window's showing, sent once the window is mapped,
    // so that it starts while the window manager maps the window.
    m_widget.setAccessibleName(m_accessibleName);
    m_widget.setAccessibleDescription(m_accessibleDescription);
}

void PictureWindow::SetPicture(Picture picture)
{
    m_widget.setPicture(std::move(picture));
}

void PictureWindow::Refresh()
{
    m_widget.repaint();
}

void PictureWindow::stopTimer()
{
    m_timer.stop();
}


namespace {

// Qt gives a plain widget the role of a filler; a screen reader should
// find the program's window as what it is, a frame.
QAccessibleInterface* AccessibleFrame(const QString& className, QObject* object)
{
    if (className == QLatin1String(PictureWidget::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

PictureWidget::PictureWidget(QColor background, QPoint openingPosition)
    : m_background(background)
    , m_openingPosition(openingPosition)
    , m_outerSize(kUnset, kUnset)
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(AccessibleFrame);
        return true;
    }();
    // Every pixel of the client area is ours to paint. Qt paints it into
    // the window's backing store and shows the screen from there, so that
    // store is the backing image the definition asks for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PictureWidget::setOuterWidth(int pixels)
{
    m_outerSize.setWidth(pixels);
    resize(clientSizeForOuterSize());
}

void PictureWidget::setOuterHeight(int pixels)
{
    m_outerSize.setHeight(pixels);
    resize(clientSizeForOuterSize());
}

QSize PictureWidget::clientSizeForOuterSize() const
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int width = m_outerSize.width() == kUnset ? this->width()
                                                    : m_outerSize.width() - frame.left() - frame.right();
    const int height = m_outerSize.height() == kUnset ? this->height()
                                                      : m_outerSize.height() - frame.top() - frame.bottom();
    return QSize(std::max(width, 1), std::max(height, 1));
}

// Once, when the frame is first known, with the place the window opened
// at: while the window manager maps the window, Qt may hold its place as
// 0,0 for a moment, and a resize from there would move it. After that the
// window's size and place are the user's.
void PictureWidget::fitToFrame()
{
    setGeometry(QRect(m_openingPosition, clientSizeForOuterSize()));
}

bool PictureWidget::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (m_fittedToFrame)
        return handled;
    // Qt learns the frame around the first paint after mapping, without a
    // move or resize to tell; resizing must wait until the paint is over.
    // On a busy machine it may first work out margins from a frame that the
    // window manager has not sized yet, negative ones.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const bool known = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0
        && frame.bottom() >= 0;
    if (known) {
        m_fittedToFrame = true;
        QMetaObject::invokeMethod(this, &PictureWidget::fitToFrame, Qt::QueuedConnection);
    }
    return handled;
}

void PictureWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_background);
    if (!m_picture)
        return;
    // At its own size in logical pixels: no scaling, so no smoothing either.
    const QRect shown = event->rect() & QRect(QPoint(0, 0), m_picture->size());
    if (shown.isEmpty())
        return;
    // Qt blends formats other than its own 32-bit ones through its general
    // path, which hands each paint to its thread pool; the part on show,
    // made one of those, is a plain copy.
    painter.drawImage(shown, bmp::ShownPart(*m_picture, shown));
}

} // namespace services
