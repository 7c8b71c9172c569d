#ifndef NUTASKROWREGIONS_H
#define NUTASKROWREGIONS_H

#include <QPoint>
#include <QRect>

// Where a press on a task row landed: the parts of the painted card that act on
// their own (completion box, priority dots, type box, flag, project name), the
// left column, the side borders, or the free area of the row.
class NuTaskRowRegions
{
public:
    enum Region {
        CompletionBox,
        PriorityDots,
        TypeAction,
        TypeInformation,
        TypeDecision,
        TypeGap,          // inside the type box between two of its parts
        FlaggedRibbon,    // the ribbon of a flagged task
        UnflaggedRibbon,  // the ribbon place of an unflagged task
        ProjectName,
        LeftColumn,
        BorderLeft,
        BorderRight,
        Free
    };

    // row is the row's visual rectangle in viewport coordinates; flagged its
    // stored flag value (a negative value has no ribbon). The first matching
    // region in the order of the enumeration wins.
    static Region regionAt(const QRect& row, const QPoint& pos, int flagged);

    // The slice of the viewport's x coordinates that the list style treats as the
    // completion column whatever the row's indentation (release and double click).
    static bool inCompletionColumn(const QRect& row, const QPoint& pos);
};

#endif // NUTASKROWREGIONS_H
