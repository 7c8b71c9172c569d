/*
 * Reads one value per call by uid and caches nothing, so each answer reflects the table at that
 * moment. A list or project uid goes through TaskListKind first, and a review list is answered
 * without a statement.
 */
#include "tasklistnames.h"

#include "models/tasklistkind.h"
#include "storage/kysqlrunner.h"

TaskListNames::TaskListNames(const QSqlDatabase& db)
    : m_db(db)
{
}

QString TaskListNames::text(const QString& sql, const QString& uid) const
{
    // A NULL column and an empty text both arrive as an empty string.
    return KySqlRunner(m_db).value(sql, { uid }).toString();
}

QString TaskListNames::listName(const QString& listUID) const
{
    const QString fixed = TaskListKind::rowNameOf(listUID);
    if (!fixed.isEmpty())
        return fixed;
    return text(QStringLiteral("select name from nuprojects where uid=?"), listUID);
}

int TaskListNames::projectStatus(const QString& projectUID) const
{
    if (!TaskListKind::rowNameOf(projectUID).isEmpty())
        return -1;
    // Blanks around the number are dropped (" 2 " gives 2); empty or non-numeric text gives 0, the
    // same as green.
    return text(QStringLiteral("select status from nuprojects where uid=?"), projectUID).trimmed().toInt();
}

QString TaskListNames::projectOfTask(const QString& taskUID) const
{
    return text(QStringLiteral("select nuprojects_uid from nuitems where uid=?"), taskUID);
}

QString TaskListNames::contextName(const QString& contextUID) const
{
    return text(QStringLiteral("select subject from nucontexts where uid=?"), contextUID);
}

QString TaskListNames::taskName(const QString& taskUID) const
{
    return text(QStringLiteral("select name from nuitems where uid=?"), taskUID);
}
