/*
 * Works out the bounds of a review window and compares two sets of list parameters.
 */
#include "models/tasklistparams.h"

QDateTime TaskListParams::openWindowEnd()
{
    return QDateTime(QDate(9999, 12, 31), QTime(0, 0));
}

bool TaskListParams::hasOpenWindowEnd() const
{
    // Only the local date counts, so an end held in UTC is converted first.
    return windowEnd.isValid() && windowEnd.toLocalTime().date() == QDate(9999, 12, 31);
}

QDateTime TaskListParams::windowLastInstant() const
{
    // An exclusive end of 2 May 00:00 gives 1 May 23:59:59.999; an invalid end stays invalid.
    return windowEndExclusive && windowEnd.isValid() ? windowEnd.addMSecs(-1) : windowEnd;
}

bool TaskListParams::operator==(const TaskListParams& other) const
{
    // Covers every field, so a new one belongs here too, or differing lists compare equal.
    return listUID == other.listUID && kind == other.kind && searchText == other.searchText
        && windowStart == other.windowStart && windowEnd == other.windowEnd
        && windowEndExclusive == other.windowEndExclusive
        && aidFilter == other.aidFilter && completedFilter == other.completedFilter
        && structure == other.structure && projectScope == other.projectScope
        && contextScope == other.contextScope && sortOrder == other.sortOrder
        && protectionLevel == other.protectionLevel && parentUID == other.parentUID;
}
