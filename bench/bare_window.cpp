// The bare Qt window program that the floor's start-up and the program's memory are compared
// with: an application object and one empty main window. It prints when it was first painted
// and ends, as the program does with VELLORAN_TIME_FIRST_PAINT set.

#include "app/FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    AfterFirstPaint timed(window, printTimeAndQuit);
    return app.exec();
}
