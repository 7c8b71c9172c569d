#ifndef KYCLOCK_H
#define KYCLOCK_H

#include <QDateTime>

// The one source of "now" for the whole program, so that tests can fix time.
class KyClock
{
public:
    static QDateTime currentDateTime();     // local time
    static QDateTime currentDateTimeUtc();
    static QDate currentDate();

    // Tests only: freeze time at the given instant (invalid value: real time again).
    static void setFixedDateTime(const QDateTime& fixed);
    // Tests only: move a frozen clock on.
    static void advanceMSecs(qint64 msecs);
    static bool isFixed();
};

#endif // KYCLOCK_H
