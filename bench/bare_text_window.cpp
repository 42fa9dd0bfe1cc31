// The bare Qt window with one line of text in it: what drawing any text first costs a Qt program
// (the font database, a font and its glyphs), for reading the start-up comparison.

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("My Dreams"), &window));
    window.show();
    AfterFirstPaint quit(window, [] { QCoreApplication::quit(); });
    return app.exec();
}
