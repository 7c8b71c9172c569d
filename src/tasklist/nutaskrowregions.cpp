/*
 * Maps a pointer position to a part of the task card by fixed pixel offsets from the edges of the
 * row. Completion box and dots are measured from the top left, the type box from the bottom left,
 * flag and project name from the top right, so the parts follow a row that grows. A test that
 * fails falls through to the next, down to Free.
 */
#include "tasklist/nutaskrowregions.h"

namespace {
// Both corners included, like the painted parts.
bool within(int value, int from, int to)
{
    return value >= from && value <= to;
}
} // namespace

NuTaskRowRegions::Region NuTaskRowRegions::regionAt(const QRect& row, const QPoint& pos, int flagged)
{
    const int l = row.left();
    const int t = row.top();
    const int r = row.right();
    const int b = row.bottom();
    const int x = pos.x();
    const int y = pos.y();

    if (within(x, l + 13, l + 32) && within(y, t + 10, t + 27))
        return CompletionBox;
    if (within(x, l + 17, l + 32) && within(y, t + 29, t + 42))
        return PriorityDots;
    // With the row's left edge at 0, Action takes x 12 to 19, Information 21 to 26 and Decision 27
    // to 34, which leaves x 20 as the gap.
    if (within(x, l + 12, l + 34) && within(y, b - 15, b - 2)) {
        if (x <= l + 19)
            return TypeAction;
        if (within(x, l + 21, l + 26))
            return TypeInformation;
        if (x >= l + 27)
            return TypeDecision;
        return TypeGap;
    }
    // A set flag hangs 22 pixels deep, the place of an unset one 10. A press below it goes on to
    // the later tests.
    if (within(x, r - 38, r - 17)) {
        if (flagged > 0 && within(y, t + 3, t + 24))
            return FlaggedRibbon;
        if (flagged == 0 && within(y, t + 3, t + 12))
            return UnflaggedRibbon;
    }
    if (within(x, r - 154, r - 45) && within(y, t + 3, t + 20))
        return ProjectName;
    if (within(y, t, b)) {
        if (within(x, l + 9, l + 32))
            return LeftColumn;
        // Counted from the viewport's edge and not the row's, so the indentation before a child
        // row belongs to its left border.
        if (within(x, 0, l + 8))
            return BorderLeft;
        if (within(x, r - 6, r + 1))
            return BorderRight;
    }
    return Free;
}

bool NuTaskRowRegions::inCompletionColumn(const QRect& row, const QPoint& pos)
{
    return within(pos.x(), 9, 32) && within(pos.y(), row.top(), row.bottom());
}
