#pragma once

class QWidget;

// What every window of the program shares: its name from the design, the caption
// "Velloran v1.10", the program icon and its kind of border; and where it first opens.
enum class Border {
    Sizable,       // a main window: resizable, with a minimise but no maximise button
    FixedDialog,   // a dialog: fixed size, no minimise or maximise button
    SizableDialog, // a dialog the user can resize, with no minimise or maximise button
};
void setUpWindow(QWidget& window, const char* name, Border border);

// Places a window at the centre of its screen's free area, as it first opens.
void centreOnScreen(QWidget& window);
