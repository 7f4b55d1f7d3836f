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

// A top-level window made from its definition: it shows one picture at the
// top-left of its client area over its background colour, and runs the
// definition's timer from the moment it is made.
class PictureWindow : public QWidget, public Window {
public:
    explicit PictureWindow(const WindowDefinition& definition);

    void SetWindowState(WindowState state) override;
    void SetWidth(Twips outerWidth) override;
    void SetHeight(Twips outerHeight) override;
    void Show() override;
    void SetPicture(Picture picture) override;
    void Refresh() override;

    void stopTimer();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTick();
    QSize clientSizeForOuterSize() const;
    void fitToFrame();

    QColor m_background;
    Picture m_picture;
    QPoint m_openingPosition;
    QSize m_outerSize; // frame and caption included, in pixels
    bool m_fittedToFrame = false;
    QTimer m_timer;
    void (*m_onTick)();
};

} // namespace services
