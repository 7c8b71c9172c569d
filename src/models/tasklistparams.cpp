#include "models/tasklistparams.h"

QDateTime TaskListParams::openWindowEnd()
{
    return QDateTime(QDate(9999, 12, 31), QTime(0, 0));
}

bool TaskListParams::hasOpenWindowEnd() const
{
    return windowEnd.isValid() && windowEnd.toLocalTime().date() == QDate(9999, 12, 31);
}

QDateTime TaskListParams::windowLastInstant() const
{
    return windowEndExclusive && windowEnd.isValid() ? windowEnd.addMSecs(-1) : windowEnd;
}

void TaskListParams::setFilter(const QString& list, int listKind, const QString& search, const QDateTime& start,
                               const QDateTime& end, int types, int completed, int shape,
                               const QString& project, const QString& context, int level)
{
    listUID = list;
    kind = static_cast<Kind>(listKind);
    searchText = search;
    windowStart = start;
    windowEnd = end;
    windowEndExclusive = false;
    aidFilter = types;
    completedFilter = static_cast<CompletedFilter>(completed);
    structure = static_cast<Structure>(shape);
    projectScope = project;
    contextScope = context;
    protectionLevel = level;
}

bool TaskListParams::operator==(const TaskListParams& other) const
{
    return listUID == other.listUID && kind == other.kind && searchText == other.searchText
        && windowStart == other.windowStart && windowEnd == other.windowEnd
        && windowEndExclusive == other.windowEndExclusive
        && aidFilter == other.aidFilter && completedFilter == other.completedFilter
        && structure == other.structure && projectScope == other.projectScope
        && contextScope == other.contextScope && sortOrder == other.sortOrder
        && protectionLevel == other.protectionLevel && parentUID == other.parentUID;
}
