#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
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

// For timing a program's start-up from outside it: prints the moment it is called on standard
// output, as nanoseconds of std::chrono::steady_clock (the system's monotonic clock, which the
// timing process reads too), and ends the event loop.
inline void printTimeAndQuit()
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%lld\n", static_cast<long long>(now.count()));
    // Flushed before the event loop ends: the timing process reads it from a pipe.
    std::fflush(stdout);
    QCoreApplication::quit();
}
