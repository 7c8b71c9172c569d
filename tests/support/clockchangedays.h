#ifndef CLOCKCHANGEDAYS_H
#define CLOCKCHANGEDAYS_H

#include <QDate>
#include <QList>
#include <QPair>

// Days of 2026 on which the clocks of the test zones change, with a winter day beside
// them: each named by what happens (midnight skipped, an hour passed twice).
class ClockChangeDays
{
public:
    static QList<QPair<const char*, QDate>> all();
};

#endif // CLOCKCHANGEDAYS_H
