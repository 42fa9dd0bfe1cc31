// The bare Qt window program that start-up and memory are compared with: an application object
// and one main window, ending at the first turn of the event loop after the window was painted.

#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    AfterFirstPaint quit(window, [] { QCoreApplication::quit(); });
    return app.exec();
}
