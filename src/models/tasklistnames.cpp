#include "tasklistnames.h"

#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QHash>

namespace {
const QHash<QString, QString>& reviewListNames()
{
    static const QHash<QString, QString> names = {
        { QString(KyListIds::ReviewOverdue), QStringLiteral("Overdue") },
        { QString(KyListIds::ReviewToday), QStringLiteral("Today") },
        { QString(KyListIds::ReviewThisWeek), QStringLiteral("This Week") },
        { QString(KyListIds::ReviewFlagged), QStringLiteral("Flagged") },
        { QString(KyListIds::ReviewSomeday), QStringLiteral("Someday") },
        { QString(KyListIds::ReviewEverything), QStringLiteral("Everything") },
    };
    return names;
}
} // namespace

TaskListNames::TaskListNames(const QSqlDatabase& db)
    : m_db(db)
{
}

QString TaskListNames::text(const QString& sql, const QString& uid) const
{
    return KySqlRunner(m_db).value(sql, { uid }).toString();
}

QString TaskListNames::listName(const QString& listUID) const
{
    const auto fixed = reviewListNames().constFind(listUID);
    if (fixed != reviewListNames().constEnd())
        return fixed.value();
    return text(QStringLiteral("select name from nuprojects where uid=?"), listUID);
}

int TaskListNames::projectStatus(const QString& projectUID) const
{
    if (reviewListNames().contains(projectUID))
        return -1;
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
