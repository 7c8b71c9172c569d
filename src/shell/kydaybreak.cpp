/*
 * Works out when the next day begins and how far off that is, keeping to the kind of zone the
 * given time carries.
 */
#include "shell/kydaybreak.h"

#include "storage/kydaybounds.h"

#include <QTimeZone>

QDateTime KyDayBreak::nextMidnight(const QDateTime& now)
{
    const QDate tomorrow = now.date().addDays(1);
    switch (now.timeSpec()) {
    case Qt::TimeZone:
        return tomorrow.startOfDay(now.timeZone());
    case Qt::OffsetFromUTC:
        return tomorrow.startOfDay(Qt::OffsetFromUTC, now.offsetFromUtc());
    case Qt::UTC:
        return tomorrow.startOfDay(Qt::UTC);
    case Qt::LocalTime:
    default:
        // Local days start where KyDayBounds puts them, the same bounds the badge's overdue count
        // uses.
        return KyDayBounds::start(tomorrow);
    }
}

qint64 KyDayBreak::msecsToNextMidnight(const QDateTime& now)
{
    // msecsTo counts real time, so days of 23 or 25 hours come out right.
    return qMax<qint64>(1, now.msecsTo(nextMidnight(now)));
}
