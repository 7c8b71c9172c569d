#ifndef REVIEWSEGMENTWINDOWS_H
#define REVIEWSEGMENTWINDOWS_H

#include <QDateTime>
#include <QString>

#include "storage/kyreviewdatebarsetting.h"

class TaskListParams;

// The date windows behind the segments of the review date bar, in both layouts.
// Everything is local time, computed from the `now` handed in. Windows that end
// with a day (the single days, Week and Month) end at the next day's 00:00, which
// is not part of them, so a task reviewed in a day's last minute is still in that day.
class ReviewSegmentWindows
{
public:
    using Layout = KyReviewDateBarSetting::Layout;

    static int segmentCount(Layout layout);
    static int todaySegment(Layout layout);
    // Segment of the long layout that an index of `layout` stands for; -1 outside.
    static int longIndex(Layout layout, int index);

    static QDateTime windowStart(Layout layout, int index, const QDateTime& now);
    static QDateTime windowEnd(Layout layout, int index, const QDateTime& now);
    // Whether the window's end is the first instant after it rather than its last.
    static bool windowEndExclusive(Layout layout, int index);
    // Puts the segment's window, and the form of its end, into the parameters of a list.
    static void applyWindow(TaskListParams* params, Layout layout, int index, const QDateTime& now);
    // The window of one whole day: from its 00:00 up to the next day's 00:00.
    static void applyDayWindow(TaskListParams* params, const QDate& day);
    // The review date a task gets when it is added under or dropped on the segment.
    static QDateTime segmentDate(Layout layout, int index, const QDateTime& now);

    // Day offsets from today of the single-day segments of the long layout (5 to 10).
    static int dayOffset(int longIndex);
};

#endif // REVIEWSEGMENTWINDOWS_H
