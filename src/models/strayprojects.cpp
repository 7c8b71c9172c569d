#include "models/strayprojects.h"

#include "storage/kylistids.h"

const QStringList& StrayProjects::listIds()
{
    static const QStringList ids = {
        KyListIds::Completed,        KyListIds::Deleted,         KyListIds::Focus,
        KyListIds::Projects,         KyListIds::Contexts,        KyListIds::Archive,
        KyListIds::ProjectDashboard, KyListIds::ReviewNextSteps, KyListIds::ReviewFlagged,
        KyListIds::ReviewEverything, KyListIds::ReviewOverdue,   KyListIds::ReviewToday,
        KyListIds::ReviewTomorrow,   KyListIds::ReviewThisWeek,  KyListIds::ReviewSomeday,
        KyListIds::DisplayAll,       KyListIds::DisplayNone,
    };
    return ids;
}

bool StrayProjects::isListId(const QString& uid)
{
    return uid != KyListIds::Inbox
        && (uid.startsWith(KyListIds::InternalPrefix) || uid == KyListIds::Completed || uid == KyListIds::Deleted);
}

QString StrayProjects::inboxClause(const QString& column, QVariantList* values)
{
    *values << QString(KyListIds::Inbox);
    QStringList marks;
    for (const QString& id : listIds()) {
        marks << QStringLiteral("?");
        *values << id;
    }
    return QStringLiteral("(%1=? or %1 in (%2) or %1 in (select uid from nucontexts))")
        .arg(column, marks.join(QStringLiteral(", ")));
}

QString StrayProjects::inboxOwnerList(const QString& column, QVariantList* values)
{
    QStringList owners;
    for (const QString& id : QStringList { QString(KyListIds::Inbox) } + listIds()) {
        owners << QStringLiteral("select cast(? as varchar(255))");
        *values << id;
    }
    owners << QStringLiteral("select uid from nucontexts");
    return QStringLiteral("%1 in (%2)").arg(column, owners.join(QStringLiteral(" union all ")));
}
