#include "kydaybounds.h"

QDateTime KyDayBounds::start(const QDate& day)
{
    if (!day.isValid())
        return QDateTime();
    // Searched from the UTC side, where every instant has one local date: a local
    // wall time of 00:00 may not exist, or exist twice, and which of the two the
    // platform picks depends on what it was asked before.
    const qint64 midnightAsUtc = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // No zone is 26 hours away from UTC: the local date is before the day at lo
    // and has reached it at hi.
    constexpr qint64 margin = 27 * 3600;
    qint64 lo = midnightAsUtc - margin;
    qint64 hi = midnightAsUtc + margin;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (QDateTime::fromSecsSinceEpoch(mid, Qt::LocalTime).date() < day)
            lo = mid;
        else
            hi = mid;
    }
    return QDateTime::fromSecsSinceEpoch(hi, Qt::LocalTime);
}

QDateTime KyDayBounds::end(const QDate& day)
{
    return day.isValid() ? start(day.addDays(1)) : QDateTime();
}
