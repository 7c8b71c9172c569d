/*
 * Tells the time from the system clock, or from s_fixed while that holds a valid value; a fixed
 * time stands still until set or advanced, and setting an invalid one returns to the system clock.
 */
#include "kyclock.h"

namespace {
QDateTime s_fixed;
}

QDateTime KyClock::currentDateTime()
{
    if (s_fixed.isValid())
        return s_fixed.toLocalTime();
    return QDateTime::currentDateTime();
}

QDateTime KyClock::currentDateTimeUtc()
{
    if (s_fixed.isValid())
        return s_fixed.toUTC();
    return QDateTime::currentDateTimeUtc();
}

QDate KyClock::currentDate()
{
    return currentDateTime().date();
}

void KyClock::setFixedDateTime(const QDateTime& fixed)
{
    s_fixed = fixed;
}

void KyClock::advanceMSecs(qint64 msecs)
{
    if (s_fixed.isValid())
        s_fixed = s_fixed.addMSecs(msecs);
}

bool KyClock::isFixed()
{
    return s_fixed.isValid();
}
