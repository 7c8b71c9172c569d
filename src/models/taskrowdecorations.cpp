#include "models/taskrowdecorations.h"

#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QSet>

namespace {

// The uids without empties and repeats, in slices that stay inside every driver's
// limit on bound values.
QList<QStringList> slices(const QStringList& uids)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& uid : uids) {
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        distinct << uid;
    }
    QList<QStringList> result;
    for (int start = 0; start < distinct.size(); start += TaskRowDecorations::SliceSize)
        result << distinct.mid(start, TaskRowDecorations::SliceSize);
    return result;
}

QString marks(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}

QVariantList bound(const QStringList& uids)
{
    QVariantList values;
    values.reserve(uids.size());
    for (const QString& uid : uids)
        values << uid;
    return values;
}

} // namespace

TaskRowDecorations::TaskRowDecorations(const QSqlDatabase& db)
    : m_db(db)
{
}

void TaskRowDecorations::clear()
{
    m_tokens.clear();
    m_attachments.clear();
    m_projectNames.clear();
}

bool TaskRowDecorations::load(const QStringList& taskUIDs, const QStringList& projectUIDs)
{
    clear();
    return add(taskUIDs, projectUIDs);
}

bool TaskRowDecorations::add(const QStringList& taskUIDs, const QStringList& projectUIDs)
{
    // Each task read anew starts empty, so links or attachments removed since are gone.
    for (const QString& uid : taskUIDs) {
        m_tokens.remove(uid);
        m_attachments.remove(uid);
    }
    bool ok = readTokens(taskUIDs);
    ok = readAttachmentCounts(taskUIDs) && ok;
    ok = readProjectNames(projectUIDs) && ok;
    return ok;
}

bool TaskRowDecorations::readTokens(const QStringList& taskUIDs)
{
    bool ok = true;
    KySqlRunner runner(m_db);
    for (const QStringList& part : slices(taskUIDs)) {
        KySqlRows rows = runner.select(
            QStringLiteral("select ic.itemuid, cs.uid, ic.type, cs.subject from nucontexts cs, nuitemcontext ic "
                           "where cs.uid = ic.contextuid "
                           "and (ic.type = '' or ic.type is null or ic.type = 'R' or ic.type = 'A' "
                           "or ic.type = 'C' or ic.type = 'I') "
                           "and ic.itemuid in (")
                + marks(part.size())
                + QStringLiteral(") order by ic.type desc nulls last, cs.subject"),
            bound(part));
        ok = rows.ok() && ok;
        while (rows.next()) {
            // A fixed-width column may hand back the plain letter as a blank.
            m_tokens[rows.value(0).toString()]
                << QStringList { rows.value(1).toString(), rows.value(2).toString().trimmed(),
                                 rows.value(3).toString() };
        }
    }
    return ok;
}

bool TaskRowDecorations::readAttachmentCounts(const QStringList& taskUIDs)
{
    bool ok = true;
    KySqlRunner runner(m_db);
    for (const QStringList& part : slices(taskUIDs)) {
        KySqlRows rows = runner.select(QStringLiteral("select itemuid, count(*) from nuattachments where itemuid in (")
                                           + marks(part.size()) + QStringLiteral(") group by itemuid"),
                                       bound(part));
        ok = rows.ok() && ok;
        while (rows.next())
            m_attachments.insert(rows.value(0).toString(), rows.value(1).toInt());
    }
    return ok;
}

bool TaskRowDecorations::readProjectNames(const QStringList& projectUIDs)
{
    QStringList stored;
    for (const QString& uid : projectUIDs) {
        const QString fixed = reviewListName(uid);
        if (!fixed.isEmpty())
            m_projectNames.insert(uid, fixed);
        else if (!uid.isEmpty()) {
            // A project that no row holds (any more) reads as empty text.
            m_projectNames.insert(uid, QString());
            stored << uid;
        }
    }
    bool ok = true;
    KySqlRunner runner(m_db);
    for (const QStringList& part : slices(stored)) {
        KySqlRows rows = runner.select(QStringLiteral("select uid, name from nuprojects where uid in (")
                                           + marks(part.size()) + QStringLiteral(")"),
                                       bound(part));
        ok = rows.ok() && ok;
        while (rows.next())
            m_projectNames.insert(rows.value(0).toString(), rows.value(1).toString());
    }
    return ok;
}

bool TaskRowDecorations::hasProject(const QString& projectUID) const
{
    return projectUID.isEmpty() || m_projectNames.contains(projectUID);
}

QList<QStringList> TaskRowDecorations::contextTokens(const QString& taskUID) const
{
    return m_tokens.value(taskUID);
}

int TaskRowDecorations::attachmentCount(const QString& taskUID) const
{
    return m_attachments.value(taskUID, 0);
}

QString TaskRowDecorations::projectName(const QString& projectUID) const
{
    return m_projectNames.value(projectUID);
}

QString TaskRowDecorations::reviewListName(const QString& uid)
{
    static const QHash<QString, QString> names = {
        { KyListIds::ReviewOverdue, QStringLiteral("Overdue") },
        { KyListIds::ReviewToday, QStringLiteral("Today") },
        { KyListIds::ReviewThisWeek, QStringLiteral("This Week") },
        { KyListIds::ReviewFlagged, QStringLiteral("Flagged") },
        { KyListIds::ReviewSomeday, QStringLiteral("Someday") },
        { KyListIds::ReviewEverything, QStringLiteral("Everything") },
    };
    return names.value(uid);
}

QString TaskRowDecorations::attachmentOwner(const QSqlDatabase& db, const QString& attachmentUID)
{
    if (attachmentUID.isEmpty())
        return QString();
    return KySqlRunner(db).value(QStringLiteral("select itemuid from nuattachments where uid=?"), { attachmentUID })
        .toString();
}
