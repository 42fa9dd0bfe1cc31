/*
 * Today's date, read from the system clock in local time.
 */
#include "platform/Clock.h"

QDate SystemClock::today() const
{
    return QDate::currentDate();
}
