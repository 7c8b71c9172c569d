#ifndef REVIEWSEGMENTWINDOWS_H
#define REVIEWSEGMENTWINDOWS_H

#include <QDateTime>
#include <QString>

// The date windows behind the segments of the review date bar, in both layouts.
// Everything is local time, computed from the `now` handed in. Day windows run
// to the last second of their day, so a task reviewed in a day's last minute is
// still in that day (stored dates have whole seconds).
class ReviewSegmentWindows
{
public:
    enum Layout { NoBar = 0, Short = 1, Long = 2 };

    // The layout for a value of the "reviewTimeSelection" setting.
    static Layout layoutForSetting(int setting);
    static Layout currentLayout();
    static int segmentCount(Layout layout);
    static int todaySegment(Layout layout);
    // Segment of the long layout that an index of `layout` stands for; -1 outside.
    static int longIndex(Layout layout, int index);

    static QDateTime windowStart(Layout layout, int index, const QDateTime& now);
    static QDateTime windowEnd(Layout layout, int index, const QDateTime& now);
    // The review date a task gets when it is added under or dropped on the segment.
    static QDateTime segmentDate(int setting, int index, const QDateTime& now);

    // Day offsets from today of the single-day segments of the long layout (5 to 10).
    static int dayOffset(int longIndex);
};

#endif // REVIEWSEGMENTWINDOWS_H
