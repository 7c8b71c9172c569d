#include "models/taskrowdecorations.h"

#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// The uids without empties and repeats.
QStringList distinctUIDs(const QStringList& uids)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& uid : uids) {
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        result << uid;
    }
    return result;
}

// The whole uid list travels as one bound value, a JSON array, which the database
// unpacks itself: one short statement per kind for any length of list.
QString uidSet(const KySqlRunner& runner)
{
    return runner.isPostgres() ? QStringLiteral("(select json_array_elements_text(cast(? as json)))")
                               : QStringLiteral("(select value from json_each(?))");
}

QVariantList bound(const QStringList& uids)
{
    return { QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(uids)).toJson(QJsonDocument::Compact)) };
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
    const QList<TaskListStatement> reads = statements(m_db, taskUIDs, projectUIDs);
    bool ok = readTokens(reads.at(0));
    ok = readAttachmentCounts(reads.at(1)) && ok;
    ok = readProjectNames(projectUIDs, reads.at(2)) && ok;
    return ok;
}

QStringList TaskRowDecorations::storedProjectUIDs(const QStringList& projectUIDs)
{
    QStringList stored;
    for (const QString& uid : distinctUIDs(projectUIDs)) {
        if (reviewListName(uid).isEmpty())
            stored << uid;
    }
    return stored;
}

QList<TaskListStatement> TaskRowDecorations::statements(const QSqlDatabase& db, const QStringList& taskUIDs,
                                                        const QStringList& projectUIDs)
{
    const KySqlRunner runner(db);
    QList<TaskListStatement> result;
    const QStringList tasks = distinctUIDs(taskUIDs);
    if (!tasks.isEmpty()) {
        result << TaskListStatement {
            QStringLiteral("select ic.itemuid, cs.uid, ic.type, cs.subject from nucontexts cs, nuitemcontext ic "
                           "where cs.uid = ic.contextuid "
                           "and (ic.type = '' or ic.type is null or ic.type = 'R' or ic.type = 'A' "
                           "or ic.type = 'C' or ic.type = 'I') "
                           "and ic.itemuid in ")
                + uidSet(runner) + QStringLiteral(" order by ic.type desc nulls last, cs.subject"),
            bound(tasks) };
        result << TaskListStatement {
            QStringLiteral("select itemuid, count(*) from nuattachments where itemuid in ")
                + uidSet(runner) + QStringLiteral(" group by itemuid"),
            bound(tasks) };
    } else {
        result << TaskListStatement() << TaskListStatement();
    }
    const QStringList stored = storedProjectUIDs(projectUIDs);
    if (!stored.isEmpty()) {
        result << TaskListStatement {
            QStringLiteral("select uid, name from nuprojects where uid in ") + uidSet(runner), bound(stored) };
    } else {
        result << TaskListStatement();
    }
    return result;
}

bool TaskRowDecorations::readTokens(const TaskListStatement& statement)
{
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    while (rows.next()) {
        // A fixed-width column may hand back the plain letter as a blank.
        m_tokens[rows.value(0).toString()] << QStringList { rows.value(1).toString(),
                                                            rows.value(2).toString().trimmed(),
                                                            rows.value(3).toString() };
    }
    return rows.ok();
}

bool TaskRowDecorations::readAttachmentCounts(const TaskListStatement& statement)
{
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    while (rows.next())
        m_attachments.insert(rows.value(0).toString(), rows.value(1).toInt());
    return rows.ok();
}

bool TaskRowDecorations::readProjectNames(const QStringList& projectUIDs, const TaskListStatement& statement)
{
    // A project that no row holds (any more) reads as empty text.
    for (const QString& uid : distinctUIDs(projectUIDs)) {
        const QString fixed = reviewListName(uid);
        m_projectNames.insert(uid, fixed);
    }
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    while (rows.next())
        m_projectNames.insert(rows.value(0).toString(), rows.value(1).toString());
    return rows.ok();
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
