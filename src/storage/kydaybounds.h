#ifndef KYDAYBOUNDS_H
#define KYDAYBOUNDS_H

#include <QDate>
#include <QDateTime>

// Where a calendar day begins and ends in the local zone. A day runs from its first
// instant up to the first instant of the next day, which is not part of it, so every
// instant falls in exactly one day. Where the clocks jump over midnight the day begins
// at the first time that exists; where they pass midnight twice, at the first of the
// two; a day the zone skips altogether is empty. Every list window, count, date bar
// segment, badge and typed date without a time takes its days from here.
class KyDayBounds
{
public:
    // The first instant of the day, in local time; invalid for an invalid date.
    static QDateTime start(const QDate& day);
    // The first instant after the day: the start of the next one.
    static QDateTime end(const QDate& day);
};

#endif // KYDAYBOUNDS_H
