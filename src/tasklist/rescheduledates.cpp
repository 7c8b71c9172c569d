/*
 * Works out review dates from the date and time handed in, and packs an hour menu's choice into
 * text that can be read back. An invalid date passes through as invalid, so "no review date"
 * survives each step.
 */
#include "tasklist/rescheduledates.h"

#include "storage/kyreschedulebarsetting.h"

#include <QSettings>
#include <QStringList>

QDateTime RescheduleDates::forSegment(int segment, const QDateTime& now)
{
    switch (segment) {
    case Today: return now;
    case Tomorrow: return now.addDays(1);
    case InTwoDays: return now.addDays(2);
    case InThreeDays: return now.addDays(3);
    case ByDays: return now.addDays(7);
    case ByWeeks: return now.addDays(14);
    case ByMonths: return now.addMonths(1);
    default: return QDateTime();
    }
}

QDateTime RescheduleDates::withTimeOfDaySetting(const QDateTime& date)
{
    if (!date.isValid())
        return date;
    if (KyRescheduleBarSetting::stored() != KyRescheduleBarSetting::AtFixedTime)
        return date;
    QSettings settings;
    // The minute is stored as a count of five-minute steps: 3 means 15 past, while 12 would give
    // 60 and an invalid time. With nothing stored the time is 10:00.
    const QTime time(settings.value(QStringLiteral("rescheduleToHour"), 10).toInt(),
                     5 * settings.value(QStringLiteral("rescheduleToMinute"), 0).toInt(), 0);
    // A time the preferences cannot set leaves the date as it is rather than losing it.
    if (!time.isValid())
        return date;
    return QDateTime(date.date(), time);
}

QDateTime RescheduleDates::atHour(const QDateTime& date, int hour)
{
    // The hour is checked first because QDateTime turns a valid date with an invalid time into
    // midnight.
    if (!date.isValid() || hour < 0 || hour > 23)
        return QDateTime();
    return QDateTime(date.date(), QTime(hour, 0, 0));
}

QString RescheduleDates::hourChoice(int segment, int hour)
{
    return QStringLiteral("%1:%2").arg(segment).arg(hour);
}

bool RescheduleDates::readHourChoice(const QString& choice, int* segment, int* hour)
{
    const QStringList parts = choice.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool segmentOk = false;
    bool hourOk = false;
    const int s = parts.at(0).toInt(&segmentOk);
    const int h = parts.at(1).toInt(&hourOk);
    // Both outputs stay untouched on failure. "2:14" gives segment 2 and hour 14; "4:10" is
    // refused, as By Days has no hours.
    if (!segmentOk || !hourOk || s < Today || s > InThreeDays || h < 0 || h > 23)
        return false;
    *segment = s;
    *hour = h;
    return true;
}
