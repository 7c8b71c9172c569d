#ifndef DATEBARBADGES_H
#define DATEBARBADGES_H

class KySegmentControlBase;
class NuTaskDateBar;

// The numbers the date bar's segments show in their badges, read back from the
// badges' pictures as the user sees them.
class DateBarBadges
{
public:
    // The number in the segment's badge once the bar's counting has ended (the badges
    // are counted beside the window); -1 when the segment shows no badge, or one that
    // is no number tag below 1000.
    static int number(const KySegmentControlBase* bar, int segment);
    // The number the badge shows now, whatever is being counted.
    static int shownNumber(const KySegmentControlBase* bar, int segment);
    // Lets the event loop run until the date bar the control belongs to has no counting
    // running or waiting; false when it still had one after some seconds (or the control
    // is in no date bar).
    static bool waitForCounts(const KySegmentControlBase* bar);
    static bool waitForCounts(const NuTaskDateBar* bar);
};

#endif // DATEBARBADGES_H
