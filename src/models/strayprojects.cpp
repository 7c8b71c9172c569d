#include "models/strayprojects.h"

#include "models/tasklistkind.h"
#include "storage/kylistids.h"

const QStringList& StrayProjects::listIds()
{
    static const QStringList ids = [] {
        QStringList fixed = { KyListIds::Focus,      KyListIds::Projects,   KyListIds::Contexts,
                              KyListIds::Archive,    KyListIds::DisplayAll, KyListIds::DisplayNone };
        for (const TaskListKind& kind : TaskListKind::all()) {
            if (kind.id != KyListIds::Inbox)
                fixed << QString(kind.id);
        }
        return fixed;
    }();
    return ids;
}

bool StrayProjects::isListId(const QString& uid)
{
    return uid != KyListIds::Inbox
        && (uid.startsWith(KyListIds::InternalPrefix) || uid == KyListIds::Completed || uid == KyListIds::Deleted);
}

QString StrayProjects::inboxClause(const QString& column, QVariantList* values)
{
    // One list of owners: SQLite does not merge an "or" of lists, so a count over
    // that walks every open task; over one list it can read a project index.
    QStringList owners;
    for (const QString& id : QStringList { QString(KyListIds::Inbox) } + listIds()) {
        owners << QStringLiteral("select cast(? as varchar(255))");
        *values << id;
    }
    owners << QStringLiteral("select uid from nucontexts");
    return QStringLiteral("%1 in (%2)").arg(column, owners.join(QStringLiteral(" union all ")));
}
