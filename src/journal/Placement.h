#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

// Places a window at the centre of its screen's free area, as it first opens.
inline void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}
