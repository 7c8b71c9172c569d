/*
 * Answers single questions about projects, contexts and tasks straight from the database, keeping
 * nothing but the runner between calls. Questions about ancestry and descent go to
 * KyDescendantWalk, the others to one select each. A lookup that finds no row gives an empty text
 * or list.
 */
#include "projectlookups.h"

#include "storage/kydescendantwalk.h"
#include "storage/kysqlinlist.h"
#include "storage/kytrashrule.h"

ProjectLookups::ProjectLookups(const KySqlRunner& runner)
    : m_runner(runner)
{
}

bool ProjectLookups::isSuperOf(const QString& table, const QString& candidateUid, const QString& uid) const
{
    // A row counts as its own super, and this is settled without a statement.
    if (candidateUid == uid)
        return true;
    return KyDescendantWalk(table, m_runner).isBelow(uid, candidateUid);
}

QStringList ProjectLookups::descendants(const QString& table, const QString& uid) const
{
    return KyDescendantWalk(table, m_runner).descendants(uid);
}

QString ProjectLookups::projectUidForTask(const QString& taskUid) const
{
    // Stays empty when no task has this uid.
    QString result;
    KySqlRows rows = m_runner.select(QStringLiteral("select nuprojects_uid from nuitems where uid=?"), { taskUid });
    while (rows.next())
        result = rows.value(0).toString();
    return result;
}

QString ProjectLookups::contextSubjectsForProject(const QString& projectUid, const QString& role) const
{
    QString sql = QStringLiteral("select cs.subject from nucontexts cs, nuprojectcontext ic"
                                 " where cs.uid = ic.contextuid and ");
    // Values are bound by position, so the role, when there is one, must go in before the project
    // uid, as in the statement.
    QVariantList values;
    // A plain link may be stored with an empty type or with null, and "= ?" would never match the
    // null.
    if (role.isEmpty()) {
        sql += QStringLiteral("(ic.type = '' or ic.type is null)");
    } else {
        sql += QStringLiteral("ic.type = ?");
        values << role;
    }
    sql += QStringLiteral(" and ic.projectuid=? order by cs.subject");
    values << projectUid;
    QStringList subjects;
    for (const QVariant& subject : m_runner.column(sql, values))
        subjects << subject.toString();
    return subjects.join(QStringLiteral(", "));
}

QString ProjectLookups::projectName(const QString& projectUid) const
{
    QStringList names;
    for (const QVariant& name : m_runner.column(QStringLiteral("select name from nuprojects where uid=?"), { projectUid }))
        names << name.toString();
    return names.join(QStringLiteral(", "));
}

QStringList ProjectLookups::taskUidsForProject(const QString& projectUid) const
{
    // The walk follows nuprojects_uid instead of the table's usual parent link, so it can start
    // from a project's uid although it reads nuitems.
    return KyDescendantWalk(QStringLiteral("nuitems"), m_runner, QStringLiteral("nuprojects_uid"))
        .descendants(projectUid);
}

bool ProjectLookups::anyLive(const QString& table, const QStringList& uids) const
{
    // The table name only selects one of three fixed statements; another name gives false without
    // a query. %1 is left for KySqlInList to fill with the uids.
    QString sql;
    if (table == QLatin1String("nuitems"))
        sql = QStringLiteral("select uid from nuitems where ") + KyTrashRule::liveTest(QStringLiteral("deleted_flag"))
            + QStringLiteral(" and uid in (%1)");
    else if (table == QLatin1String("nuprojects"))
        sql = QStringLiteral("select uid from nuprojects where (deleted_flag is null or deleted_flag = 0) and uid in (%1)");
    else if (table == QLatin1String("nucontexts"))
        sql = QStringLiteral("select uid from nucontexts where (deleted_flag is null or deleted_flag = 0) and uid in (%1)");
    else
        return false;
    return KySqlInList(m_runner, sql).exists(uids);
}

bool ProjectLookups::contextHasLiveTask(const QString& contextUid) const
{
    // The join to nuitems is needed because the link row alone does not tell whether its task is
    // deleted.
    return m_runner.exists(QStringLiteral("select ic.uid from nuitemcontext ic, nuitems i where ic.contextuid = ? "
                                          "and i.uid = ic.itemuid and ")
                               + KyTrashRule::liveTest(QStringLiteral("i.deleted_flag")),
                           { contextUid });
}
