/*
 * Changes project and context rows and removes a context's links, handing KySqlRunner the
 * operation, table and uid with each logged write. Table and column names are placed in the SQL
 * text, so they are either literals or checked first, while uids and user texts are bound. Work
 * that takes several steps runs in one transaction, whose lambda returns false to give up all of
 * it. Updates of existing rows also carry the state in which the row was seen.
 */
#include "projectwriter.h"

#include "storage/kydebug.h"
#include "storage/kylistids.h"
#include "storage/kydescendantwalk.h"
#include "storage/kyschema.h"

#include <QStringList>

namespace {

const QString kProjects = QStringLiteral("nuprojects");
const QString kContexts = QStringLiteral("nucontexts");
const QString kTasks = QStringLiteral("nuitems");

// A null that keeps the string type, so a top-level row gets NULL as its parent rather than empty
// text.
QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

bool isFixedUid(const QString& uid)
{
    return uid.startsWith(KyListIds::GlobalPrefix);
}

// The library shows only live rows.
KySeenRow live(const QString& table, const QString& uid)
{
    return KySeenRow(table, uid, KySeenRow::Live);
}

} // namespace

ProjectWriter::ProjectWriter(const KySqlRunner& runner)
    : m_runner(runner)
{
}

QString ProjectWriter::insertRow(const QString& type, const QString& name, const QString& parentUid)
{
    const bool project = type == QLatin1String("P");
    if (!project && type != QLatin1String("C"))
        return QString();
    const QString table = project ? kProjects : kContexts;
    const QString sql = project ? QStringLiteral("insert into nuprojects (uid, name, super_uid) values (?, ?, ?)")
                                : QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)");
    // Declared outside the lambda to outlast it, but returned only on success: after a failed
    // transaction it would name a row that does not exist.
    QString uid;
    const bool ok = m_runner.transaction([&] {
        uid = m_runner.newUniqueUid(table);
        kyDebug() << "createNewUID:" << uid;
        return !uid.isEmpty()
            && m_runner.write(sql, { uid, name, parentUid.isEmpty() ? nullText() : QVariant(parentUid) },
                              QStringLiteral("INSERT"), table, uid);
    });
    return ok ? uid : QString();
}

bool ProjectWriter::writeProjectField(const QString& uid, const QString& field, const QString& value)
{
    // The field name becomes part of the statement, so it must be a known column. The uid is
    // refused because the parent links and the where clause depend on it.
    if (!KySchema::isColumn(kProjects, field) || field == QLatin1String("uid") || field == QLatin1String("type"))
        return false;
    QVariant bound = value;
    if (field != QLatin1String("name")) {
        // Integer fields: empty text clears the value, anything but a number is refused.
        const QString trimmed = value.trimmed();
        // Empty text makes toInt() fail too, so it is tested before ok: blanks store NULL, " 3 "
        // stores 3, and "3a" or a number beyond the range of int is refused. A name skips all this
        // and is kept untrimmed.
        bool ok = true;
        const int number = trimmed.toInt(&ok);
        if (trimmed.isEmpty())
            bound = QVariant(QMetaType(QMetaType::Int));
        else if (ok)
            bound = number;
        else
            return false;
    }
    return m_runner.write(QStringLiteral("update nuprojects set %1=? where uid=?").arg(field), { bound, uid },
                          QStringLiteral("UPDATE"), kProjects, uid, live(kProjects, uid));
}

bool ProjectWriter::renameContext(const QString& uid, const QString& subject)
{
    return m_runner.write(QStringLiteral("update nucontexts set subject=? where uid=?"), { subject, uid },
                          QStringLiteral("UPDATE"), kContexts, uid, live(kContexts, uid));
}

bool ProjectWriter::moveBelow(const QString& table, const QString& uid, const QString& targetUid)
{
    if (table != kProjects && table != kContexts)
        return false;
    kyDebug() << "ProjectWriter: move" << table << uid << targetUid;
    // An empty uid with an empty target counts as equal and is refused here too.
    if (uid == targetUid || isFixedUid(uid) || isFixedUid(targetUid))
        return false;
    // The checks and the write share one transaction, so they still hold when it lands.
    return m_runner.transaction([&] {
        if (!targetUid.isEmpty()) {
            // The write below checks only the row that moves, so the target needs a check of its
            // own.
            if (!m_runner.requireSeen(live(table, targetUid)))
                return false;
            bool walked = false;
            // Prevents cycles: if B lies below A, moving A below B would leave each hanging under
            // the other, with neither reachable from the top level. When the walk itself fails,
            // below says nothing, so the move is refused as well.
            const bool below = KyDescendantWalk(table, m_runner).isBelow(targetUid, uid, &walked);
            if (!walked || below)
                return false;
        }
        return m_runner.write(QStringLiteral("update %1 set super_uid=? where uid=?").arg(table),
                              { targetUid.isEmpty() ? nullText() : QVariant(targetUid), uid },
                              QStringLiteral("UPDATE"), table, uid, live(table, uid));
    });
}

bool ProjectWriter::markDeleted(const QString& table, const QString& uid, KySeenRow::State seen)
{
    if (uid.isEmpty() || (table != kProjects && table != kContexts))
        return false;
    if (table == kProjects && isFixedUid(uid))
        return false;
    // The caller says which state it saw, where the other updates here insist on a live row. Only
    // this one row is flagged; ProjectTreeLoader leaves out the rows below it because their parent
    // is no longer loaded.
    return m_runner.write(QStringLiteral("update %1 set deleted_flag=1 where uid=?").arg(table), { uid },
                          QStringLiteral("UPDATE"), table, uid, KySeenRow(table, uid, seen));
}

bool ProjectWriter::removeContextAssignments(const QString& contextUid)
{
    if (contextUid.isEmpty())
        return false;
    // Each link table is cleared in three passes: links with a uid one by one, so that each is
    // logged, then links without a uid by the task or project they belong to, and last those with
    // neither.
    return m_runner.transaction([&] {
        for (const QString& table : { QStringLiteral("nuitemcontext"), QStringLiteral("nuprojectcontext") }) {
            bool ok = false;
            const QVariantList links =
                m_runner.column(QStringLiteral("select uid from %1 where contextuid=?").arg(table), { contextUid }, &ok);
            if (!ok)
                return false;
            for (const QVariant& link : links) {
                const QString linkUid = link.toString();
                // NULL and empty uids are left to the later passes, which select exactly these.
                if (linkUid.isEmpty())
                    continue;
                // Finding no row is no failure here: if two links share a uid, it is listed twice,
                // and the first delete already takes both. The flag is therefore not looked at.
                bool changed = false;
                if (!m_runner.writeIfAny(QStringLiteral("delete from %1 where uid=? and contextuid=?").arg(table),
                                         { linkUid, contextUid }, QStringLiteral("DELETE"), table, linkUid, &changed))
                    return false;
            }
            // Links without a uid of their own cannot be logged but must go as well;
            // the views hear of each as a change of the task or project it links.
            const bool tasks = table == QLatin1String("nuitemcontext");
            const QString owner = tasks ? QStringLiteral("itemuid") : QStringLiteral("projectuid");
            // With distinct, a task that has two such links is listed once; one delete then
            // removes both and the views hear of that task once.
            const QVariantList owners = m_runner.column(
                QStringLiteral("select distinct %1 from %2 where contextuid=? and (uid is null or uid='')")
                    .arg(owner, table),
                { contextUid }, &ok);
            if (!ok)
                return false;
            for (const QVariant& ownerUid : owners) {
                // An owner that is NULL or empty cannot be announced, so its links wait for the
                // last delete of this round.
                if (ownerUid.toString().isEmpty())
                    continue;
                if (!m_runner.writeUnlogged(
                        QStringLiteral("delete from %1 where contextuid=? and %2=? and (uid is null or uid='')")
                            .arg(table, owner),
                        { contextUid, ownerUid }, QStringLiteral("UPDATE"), tasks ? kTasks : kProjects,
                        ownerUid.toString()))
                    return false;
            }
            // Those of no task or project change nothing a view shows.
            if (!m_runner.run(QStringLiteral("delete from %1 where contextuid=? and (uid is null or uid='')").arg(table),
                              { contextUid }))
                return false;
        }
        // Reached only when both tables are done; a false from any step above, even in the second
        // table, also gives up what was deleted from the first.
        return true;
    });
}
