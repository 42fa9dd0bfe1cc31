#pragma once

#include <QObject>

// Gives a new control its name from the window's design, so tests and tools find it by name.
template <class Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}
