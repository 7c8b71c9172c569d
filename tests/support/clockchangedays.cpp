#include "clockchangedays.h"

QList<QPair<const char*, QDate>> ClockChangeDays::all()
{
    return {
        { "winter day", QDate(2026, 12, 14) },
        { "summer time starts in Europe", QDate(2026, 3, 29) },
        { "summer time ends in Europe", QDate(2026, 10, 25) },
        // In Havana on these two days midnight is skipped, then passed twice.
        { "summer time starts in America", QDate(2026, 3, 8) },
        { "summer time ends in America", QDate(2026, 11, 1) },
        // Days whose midnight, or the hour before it, the clocks skip or pass twice.
        { "Cairo: midnight skipped", QDate(2026, 4, 24) },
        { "Cairo: the hour before midnight twice", QDate(2026, 10, 29) },
        { "Cairo: the day after that hour", QDate(2026, 10, 30) },
        { "Santiago: midnight skipped", QDate(2026, 9, 6) },
    };
}
