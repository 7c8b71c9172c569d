/*
 * Maps task columns to database column names and back. kTable holds the pairs; names() orders them
 * once into a list by column number, name() reads that list, and column() looks up a hash built
 * from it. Both directions rest on the one table and so cannot disagree.
 */
#include "kytaskcolumns.h"

#include <QHash>

namespace {

struct Entry
{
    KyTaskColumns::Column column;
    const char* name;
};

// One row per column, in any order: each names its column.
constexpr Entry kTable[] = {
    { KyTaskColumns::ColName, "name" },
    { KyTaskColumns::ColType, "type" },
    { KyTaskColumns::ColUid, "uid" },
    { KyTaskColumns::ColProjectUid, "nuprojects_uid" },
    { KyTaskColumns::ColPriority, "priority" },
    { KyTaskColumns::ColStartDt, "start_dt" },
    { KyTaskColumns::ColEndDt, "end_dt" },
    { KyTaskColumns::ColCompletedDt, "completed_dt" },
    { KyTaskColumns::ColFlagged, "flagged" },
    { KyTaskColumns::ColCategory, "category" },
    { KyTaskColumns::ColTaskType, "task_type" },
    { KyTaskColumns::ColTaskOwner, "task_owner" },
    { KyTaskColumns::ColDelegatedTo, "delegatedto" },
    { KyTaskColumns::ColInformOnProgress, "informonprogress" },
    { KyTaskColumns::ColComment, "comment" },
    { KyTaskColumns::ColReviewDt, "review_dt" },
    { KyTaskColumns::ColConsulted, "consulted" },
    { KyTaskColumns::ColLocation, "location" },
    { KyTaskColumns::ColUrl, "url" },
    { KyTaskColumns::ColDeletedFlag, "deleted_flag" },
    { KyTaskColumns::ColRepeat, "repeat" },
    { KyTaskColumns::ColDuration, "duration" },
    { KyTaskColumns::ColSuperUid, "super_uid" },
    { KyTaskColumns::ColProtectionLevel, "protectionlevel" },
    { KyTaskColumns::ColProgressPercent, "progresspercent" },
};
// Counts rows only. Together with the check for repeats in names() it shows that no column is left
// out: with equal counts, a missing one means another stands twice.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == KyTaskColumns::TaskColumnCount,
              "every task column has one row");

} // namespace

const QStringList& KyTaskColumns::names()
{
    static const QStringList list = [] {
        QStringList byColumn;
        // Filled with empty texts first, so that the rows can be put in place in any order.
        for (int column = 0; column < TaskColumnCount; ++column)
            byColumn << QString();
        for (const Entry& entry : kTable) {
            Q_ASSERT(byColumn.at(entry.column).isEmpty());
            byColumn[entry.column] = QLatin1String(entry.name);
        }
        return byColumn;
    }();
    return list;
}

QString KyTaskColumns::name(int column)
{
    // TaskColumnCount is itself an enum value but no column, so it counts as out of range.
    if (column < 0 || column >= TaskColumnCount)
        return QString();
    return names().at(column);
}

int KyTaskColumns::column(const QString& name)
{
    // Built on the first call and kept.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> hash;
        for (int column = 0; column < TaskColumnCount; ++column)
            hash.insert(names().at(column), column);
        return hash;
    }();
    return byName.value(name, -1);
}
