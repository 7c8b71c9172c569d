#include "models/tasklistclauses.h"

#include "models/strayprojects.h"
#include "models/taskprotection.h"
#include "storage/kylistids.h"

#include <QStringList>

TaskListClauses::TaskListClauses(const QString& prefix)
    : m_prefix(prefix)
{
}

TaskListClauses& TaskListClauses::add(const QString& clause, const QVariantList& values)
{
    m_statement.sql += clause;
    m_statement.values << values;
    return *this;
}

TaskListClauses& TaskListClauses::select(bool count, const QString& selectList)
{
    return add(QStringLiteral("select ") + (count ? QStringLiteral("count(*) ") : selectList));
}

TaskListClauses& TaskListClauses::completed(int completedFilter)
{
    if (completedFilter == TaskListParams::OpenTasks)
        return add(QStringLiteral(" and %1completed_dt is null ").arg(m_prefix));
    if (completedFilter == TaskListParams::CompletedTasks)
        return add(QStringLiteral(" and %1completed_dt is not null ").arg(m_prefix));
    return *this;
}

TaskListClauses& TaskListClauses::scope(const TaskListParams& params)
{
    if (params.projectScope == KyListIds::Inbox) {
        QVariantList values;
        const QString inbox = StrayProjects::inboxClause(m_prefix + QStringLiteral("nuprojects_uid"), &values);
        add(QStringLiteral(" and ") + inbox, values);
    } else if (!params.projectScope.isEmpty()) {
        add(QStringLiteral(" and %1nuprojects_uid=?").arg(m_prefix), {params.projectScope});
    }
    if (params.contextScope == KyListIds::DisplayNone) {
        // Named in full: the subquery has a task table of its own in scope.
        const QString task = m_prefix.isEmpty() ? QStringLiteral("nuitems.") : m_prefix;
        add(QStringLiteral(" and not exists (select 1 from nuitemcontext nuc where "
                           "nuc.itemuid=%1uid and nuc.contextuid is not null)").arg(task));
    } else if (!params.contextScope.isEmpty()) {
        // Plain links only, not the links that carry a role.
        add(QStringLiteral(" and %1uid in (select itemuid from nuitemcontext where "
                           "contextuid=? and (type is null or type=''))").arg(m_prefix),
            {params.contextScope});
    }
    return *this;
}

TaskListClauses& TaskListClauses::protection(int level)
{
    return add(TaskProtection::clause(m_prefix, level), TaskProtection::values(level));
}

TaskListClauses& TaskListClauses::types(int aidFilter)
{
    if (aidFilter == TaskListParams::NoTypeFilter || aidFilter == TaskListParams::AllTypes)
        return *this;
    QStringList parts;
    if (aidFilter & TaskListParams::Actions)
        parts << QStringLiteral("%1task_type=0 or %1task_type is null").arg(m_prefix);
    if (aidFilter & TaskListParams::Information)
        parts << QStringLiteral("%1task_type=1").arg(m_prefix);
    if (aidFilter & TaskListParams::Decisions)
        parts << QStringLiteral("%1task_type=2").arg(m_prefix);
    // Only bits that name no type: no task has such a type.
    if (parts.isEmpty())
        return add(QStringLiteral(" and (1=0) "));
    return add(QStringLiteral(" and (") + parts.join(QLatin1String(" or ")) + QStringLiteral(") "));
}

// Open tasks first, as SQLite orders NULL before any text; written out so that
// PostgreSQL, which puts NULL last by default, gives the same order. Rows equal in
// every key come in the order they were made, so any part of the list read on its
// own (its first screenful) is the same rows in the same order.
TaskListClauses& TaskListClauses::sortedBy(int sortOrder)
{
    const QString& p = m_prefix;
    const QString open = QStringLiteral(" order by %1completed_dt asc nulls first").arg(p);
    const QString made = QStringLiteral(", %1id").arg(p);
    switch (sortOrder) {
    case TaskListParams::SortFlagged:
        return add(open + QStringLiteral(", %1flagged desc, %1priority desc, %1review_dt asc nulls first").arg(p) + made);
    case TaskListParams::SortPrioritized:
        return add(open + QStringLiteral(", %1priority desc, %1review_dt asc nulls first").arg(p) + made);
    case TaskListParams::SortMostRecent:
        return add(open + QStringLiteral(", %1created_dt desc nulls last").arg(p) + made);
    case TaskListParams::SortDueNext:
        return add(open + QStringLiteral(", coalesce(%1review_dt, %1end_dt, 'ZZZZZ')").arg(p) + made);
    case TaskListParams::SortAlphabetically:
        return add(open + QStringLiteral(", upper(%1name) asc nulls first, %1flagged desc, %1priority desc").arg(p)
                   + made);
    default:
        // No order chosen: the order the tasks were made in, as the table holds them.
        // Said outright, so that an index picked for another list cannot change it.
        return add(QStringLiteral(" order by %1id").arg(p));
    }
}

QString TaskListClauses::reviewDated(const QString& prefix)
{
    // A residual test: the windows' range on review_dt still picks the index.
    return QStringLiteral("(%1review_dt like '____-__-__ __:__:__ _____' or %1review_dt like '____-__-__ __:__:__')")
        .arg(prefix);
}

QString TaskListClauses::reviewUndated(const QString& prefix)
{
    return QStringLiteral("(%1review_dt is null or not %2)").arg(prefix, reviewDated(prefix));
}
