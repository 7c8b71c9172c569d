/*
 * Turns a segment of the review date bar into a date window for a list, or into the date a task
 * gets there. Both layouts are first mapped to the long layout's numbers, so each switch deals
 * with one numbering. Start, end and the form of the end are computed separately but belong
 * together, and applyWindow sets all three.
 */
#include "tasklist/reviewsegmentwindows.h"

#include "models/tasklistparams.h"
#include "storage/kydaybounds.h"

namespace {
using KyReviewDateBarSetting::Long;
using KyReviewDateBarSetting::NoBar;
using KyReviewDateBarSetting::Short;

// Yesterday to LastDay must stay consecutive, since dayOffset subtracts Today from the number. The
// unnamed 8 and 9 are the days two and three ahead, handled by the range checks.
enum LongSegment { Everything = 0, Month = 1, Week = 2, Overdue = 3, Upcoming = 4, Yesterday = 5,
                   Today = 6, Tomorrow = 7, LastDay = 10, Someday = 11 };
} // namespace

int ReviewSegmentWindows::segmentCount(Layout layout)
{
    // longIndex checks against these same counts, so a changed layout must be changed in both.
    return layout == Short ? 8 : 12;
}

int ReviewSegmentWindows::todaySegment(Layout layout)
{
    return layout == Short ? 5 : 6;
}

int ReviewSegmentWindows::longIndex(Layout layout, int index)
{
    if (index < 0)
        return -1;
    if (layout == Short) {
        // The short layout leaves out Yesterday and the days after Tomorrow, so its index 5
        // becomes 6 (Today) and its 7 becomes 11 (Someday).
        static const int map[] = { Everything, Month, Week, Overdue, Upcoming, Today, Tomorrow, Someday };
        return index < 8 ? map[index] : -1;
    }
    return index < 12 ? index : -1;
}

int ReviewSegmentWindows::dayOffset(int index)
{
    return index - Today;
}

QDateTime ReviewSegmentWindows::windowStart(Layout layout, int index, const QDateTime& now)
{
    const QDate today = now.date();
    const int segment = longIndex(layout == NoBar ? Long : layout, index);
    switch (segment) {
    case Month:
        return KyDayBounds::start(QDate(today.year(), today.month(), 1));
    case Week:
        return KyDayBounds::start(today.addDays(-today.dayOfWeek()));
    case Upcoming:
        return KyDayBounds::start(today);
    case Someday:
        // Someday begins a month ahead at 23:59: on 10 January that is 10 February, 23:59.
        return QDateTime(today, QTime(23, 59)).addMonths(1);
    default:
        if (segment >= Yesterday && segment <= LastDay)
            return KyDayBounds::start(today.addDays(dayOffset(segment)));
        // Everything, Overdue and an index outside the bar end here, with no start.
        return QDateTime();
    }
}

QDateTime ReviewSegmentWindows::windowEnd(Layout layout, int index, const QDateTime& now)
{
    const QDate today = now.date();
    const int segment = longIndex(layout == NoBar ? Long : layout, index);
    switch (segment) {
    case Month:
        // On the 16th of a 31-day month this adds 15 days and reaches the 31st.
        return KyDayBounds::end(today.addDays(today.daysInMonth() - today.day()));
    case Week:
        return KyDayBounds::end(today.addDays(7 - today.dayOfWeek()));
    case Overdue:
        return KyDayBounds::start(today);
    case Upcoming:
        return KyDayBounds::start(QDate(4000, 12, 31));
    case Someday:
        return TaskListParams::openWindowEnd();
    default:
        if (segment >= Yesterday && segment <= LastDay)
            return KyDayBounds::end(today.addDays(dayOffset(segment)));
        return QDateTime();
    }
}

bool ReviewSegmentWindows::windowEndExclusive(Layout layout, int index)
{
    const int segment = longIndex(layout == NoBar ? Long : layout, index);
    // These are the segments whose windowEnd comes from KyDayBounds::end; the two lists must
    // change together, or the end would be compared in the wrong form.
    return segment == Month || segment == Week || (segment >= Yesterday && segment <= LastDay);
}

void ReviewSegmentWindows::applyWindow(TaskListParams* params, Layout layout, int index, const QDateTime& now)
{
    params->windowStart = windowStart(layout, index, now);
    params->windowEnd = windowEnd(layout, index, now);
    params->windowEndExclusive = windowEndExclusive(layout, index);
}

void ReviewSegmentWindows::applyDayWindow(TaskListParams* params, const QDate& day)
{
    params->windowStart = KyDayBounds::start(day);
    params->windowEnd = KyDayBounds::end(day);
    params->windowEndExclusive = true;
}

QDateTime ReviewSegmentWindows::segmentDate(Layout layout, int index, const QDateTime& now)
{
    // Without a bar the index says nothing about a date, whereas the window methods read NoBar as
    // the long layout.
    if (layout == NoBar)
        return now;
    const QDate today = now.date();
    const int segment = longIndex(layout, index);
    switch (segment) {
    case Month:
        return QDateTime(QDate(today.year(), today.month(), 1), now.time());
    case Week:
        // Qt counts Monday as 1, so on a Wednesday this goes back two days to Monday.
        return QDateTime(today.addDays(1 - today.dayOfWeek()), now.time());
    case Overdue:
        return now.addDays(-1);
    case Upcoming:
        // Five days ahead is one past LastDay, whose offset is 4.
        return now.addDays(5);
    default:
        if (segment >= Yesterday && segment <= LastDay)
            return now.addDays(dayOffset(segment));
        return QDateTime();
    }
}
