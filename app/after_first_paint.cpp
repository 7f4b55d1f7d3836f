// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace app {

namespace {

// A child of the widget, so that it goes with it; it goes itself once the
// work has run.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> work)
        : QObject(widget)
        , m_work(std::move(work))
    {
        widget->installEventFilter(this);
        QTimer::singleShot(kLongestWaitForFirstPaint, this, &FirstPaintWatch::runOnce);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued, so that it runs once the paint has reached the screen.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FirstPaintWatch::runOnce, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void runOnce()
    {
        if (!m_work)
            return;
        const std::function<void()> work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void RunAfterFirstPaint(QWidget* widget, std::function<void()> work)
{
    if (widget)
        new FirstPaintWatch(widget, std::move(work));
    else
        work();
}

} // namespace app
