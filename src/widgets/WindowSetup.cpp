/*
 * Gives a window its object name, the shared caption and icon, and window flags chosen by its kind
 * of border, and can place a window at the centre of its screen's free area.
 */
#include "widgets/WindowSetup.h"

#include "common/AppInfo.h"
#include "widgets/Artwork.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void setUpWindow(QWidget& window, const char* name, Border border)
{
    window.setObjectName(QLatin1String(name));
    window.setWindowTitle(AppInfo::windowCaption());
    window.setWindowIcon(Artwork::programIcon());
    // CustomizeWindowHint turns off the default title-bar buttons, so only the hints named here
    // appear, and none of the three kinds asks for a maximise button.
    const Qt::WindowFlags common =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    switch (border) {
    case Border::Sizable:
        window.setWindowFlags(Qt::Window | common | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint);
        break;
    case Border::FixedDialog:
        window.setWindowFlags(Qt::Dialog | common | Qt::MSWindowsFixedSizeDialogHint);
        break;
    case Border::SizableDialog:
        window.setWindowFlags(Qt::Dialog | common);
        break;
    }
}

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen()) {
        // The rectangle uses the widget's own size, without the frame; with no screen the window
        // stays where it is.
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}
