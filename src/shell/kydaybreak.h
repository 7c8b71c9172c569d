#ifndef KYDAYBREAK_H
#define KYDAYBREAK_H

#include <QDateTime>

// When the next day begins where the user is.
class KyDayBreak
{
public:
    // The first moment of the day after `now`'s date, in `now`'s zone. Where the
    // clocks jump over midnight, the day begins at the first time that exists.
    static QDateTime nextMidnight(const QDateTime& now);
    // Real milliseconds from `now` to that moment; at least 1.
    static qint64 msecsToNextMidnight(const QDateTime& now);
};

#endif // KYDAYBREAK_H
