#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "window_definition.h"

namespace services {

// A top-level window that shows one picture at the top-left of its client
// area on its background colour, and runs the timer of its definition.
class PictureWindow : public QWidget {
public:
    explicit PictureWindow(const WindowDefinition& definition);

    void setState(WindowState state);
    void setPicture(Picture picture);
    // Outer sizes, frame and caption included, in pixels.
    void setOuterWidth(int pixels);
    void setOuterHeight(int pixels);
    void stopTimer();

    const QTimer& timer() const { return m_timer; }
    const Picture& picture() const { return m_picture; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTick();
    void fitToOuterSize();
    void drawClientArea(QPainter& painter) const;
    void redrawBackingImage();

    QColor m_background;
    bool m_usesBackingImage;
    QImage m_backingImage;
    Picture m_picture;
    QSize m_outerSize;
    QMargins m_frameMargins;
    QTimer m_timer;
    void (*m_onTick)();
};

} // namespace services
