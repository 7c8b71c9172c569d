#ifndef RESCHEDULEDATES_H
#define RESCHEDULEDATES_H

#include <QDateTime>
#include <QString>

// The review dates the reschedule bar gives a task, in local time from the `now`
// handed in. An invalid date means "no review date" (Someday).
class RescheduleDates
{
public:
    // The bar's segments: Today, Tomorrow, the two weekdays after, By Days,
    // By Weeks, By Months, Someday.
    enum Segment { Today = 0, Tomorrow, InTwoDays, InThreeDays, ByDays, ByWeeks, ByMonths, Someday, SegmentCount };

    // The date of a segment: now shifted by its days (the time of day kept) or by
    // one month (the day falls back to the end of a shorter month); invalid for
    // Someday and for any index outside the bar.
    static QDateTime forSegment(int segment, const QDateTime& now);

    // The date at the fixed time of day of the settings ("rescheduleToHour",
    // "rescheduleToMinute" in steps of five) when the reschedule bar's setting asks
    // for a fixed time; otherwise, and for no date, the date as it is.
    static QDateTime withTimeOfDaySetting(const QDateTime& date);

    // The date at the hour, on the hour.
    static QDateTime atHour(const QDateTime& date, int hour);

    // The choice an hour menu entry carries: "segment:hour". False for text that
    // is not a segment of the hour menus (0 to 3) and an hour from 0 to 23.
    static QString hourChoice(int segment, int hour);
    static bool readHourChoice(const QString& choice, int* segment, int* hour);
};

#endif // RESCHEDULEDATES_H
