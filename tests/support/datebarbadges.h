#ifndef DATEBARBADGES_H
#define DATEBARBADGES_H

class KySegmentControlBase;

// The numbers the date bar's segments show in their badges, read back from the
// badges' pictures as the user sees them.
class DateBarBadges
{
public:
    // The number in the segment's badge; -1 when the segment shows no badge, or
    // one that is no number tag below 1000.
    static int number(const KySegmentControlBase* bar, int segment);
};

#endif // DATEBARBADGES_H
