// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include "services/services.h"
#include "services/window_definition.h"

namespace services {

// Qt's side of the window: a top-level widget that paints one picture at
// the top-left of its client area over its background colour, and fits
// itself to an outer size once the window manager's frame is known.
class PictureWidget : public QWidget {
    // Named to Qt, so that its accessible interface can be made for it.
    Q_OBJECT

public:
    PictureWidget(QColor background, QPoint openingPosition);

    void setOuterWidth(int pixels);
    void setOuterHeight(int pixels);
    // No paint here: the screen follows at the next paint or repaint.
    void setPicture(Picture picture) { m_picture = std::move(picture); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize clientSizeForOuterSize() const;
    void fitToFrame();

    QColor m_background;
    Picture m_picture;
    QPoint m_openingPosition;
    QSize m_outerSize; // frame and caption included, in pixels
    bool m_fittedToFrame = false;
};

// The window the animation works on, made from its definition: its
// widget, and the definition's timer, running from the moment it is made.
// Our operations here, Qt's on the widget, so no name stands for both.
class PictureWindow final : public Window {
public:
    explicit PictureWindow(const WindowDefinition& definition);

    void SetWindowState(WindowState state) override;
    void SetWidth(Twips outerWidth) override;
    void SetHeight(Twips outerHeight) override;
    // Shows the widget, then gives it its accessible name and description.
    void Show() override;
    void SetPicture(Picture picture) override;
    void Refresh() override;

    void stopTimer();
    QWidget& widget() { return m_widget; }

private:
    PictureWidget m_widget;
    // The widget's, once it is shown.
    QString m_accessibleName;
    QString m_accessibleDescription;
    // A child of the widget, named as its definition says. It stands after
    // the widget, so it goes first: a widget deletes the children it still
    // has, and this one is no heap object.
    QTimer m_timer;
};

} // namespace services
