#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Runs `then` at the first turn of the event loop after `window` was first painted: a window
// counts as shown once it is on screen, not when show() returns, which only asks for it. Ends the
// program with status 4 when no paint came within ten seconds.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> then)
        : m_then(std::move(then))
    {
        window.installEventFilter(this);
        QTimer::singleShot(10000, this, [] { QCoreApplication::exit(4); });
    }
    Q_DISABLE_COPY_MOVE(AfterFirstPaint)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            // Queued: runs once this paint (and the rest of the window's) is done.
            QTimer::singleShot(0, this, std::exchange(m_then, {}));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};
