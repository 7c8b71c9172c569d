#include "models/taskrowdecorations.h"

#include "models/strayprojects.h"
#include "models/tasklistkind.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QSet>

#include <utility>
#include <vector>

namespace {

// The uids without empties and repeats.
QStringList distinctUIDs(const QStringList& uids)
{
    QStringList result;
    result.reserve(uids.size());
    QSet<QString> seen;
    seen.reserve(uids.size());
    for (const QString& uid : uids) {
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        result << uid;
    }
    return result;
}

// The uids without empties. A repeated uid is read twice and gets the same entry both times,
// which costs less than finding the repeats in a list of tens of thousands.
QStringList nonEmptyUIDs(const QStringList& uids)
{
    QStringList result;
    result.reserve(uids.size());
    for (const QString& uid : uids) {
        if (!uid.isEmpty())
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

// A JSON array of strings, written straight into one text: for a long list the document
// classes cost as much as the statement that reads it.
QVariantList bound(const QStringList& uids)
{
    qsizetype length = 2;
    for (const QString& uid : uids)
        length += uid.size() + 3;
    QString json;
    json.reserve(length);
    json += QLatin1Char('[');
    for (const QString& uid : uids) {
        if (json.size() > 1)
            json += QLatin1Char(',');
        json += QLatin1Char('"');
        for (const QChar c : uid) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                json += QLatin1Char('\\');
                json += c;
            } else if (c.unicode() < 0x20) {
                json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                json += c;
            }
        }
        json += QLatin1Char('"');
    }
    json += QLatin1Char(']');
    return { json };
}

} // namespace

TaskRowDecorations::TaskRowDecorations(const QSqlDatabase& db)
    : m_db(db)
{
}

void TaskRowDecorations::clear()
{
    m_contexts.clear();
    m_contextIndex.clear();
    m_tokens.clear();
    m_entries.clear();
    m_projectNames.clear();
    m_strayContexts.clear();
}

bool TaskRowDecorations::load(const QStringList& taskUIDs, const QStringList& projectUIDs)
{
    clear();
    const bool ok = add(taskUIDs, projectUIDs);
    m_tokens.squeeze();
    return ok;
}

bool TaskRowDecorations::add(const QStringList& taskUIDs, const QStringList& projectUIDs)
{
    // Each task read anew starts empty, so links or attachments removed since are gone.
    // Its old tokens stay unused in the pool until the next load.
    if (!m_entries.isEmpty()) {
        for (const QString& uid : taskUIDs)
            m_entries.remove(uid);
    }
    const QStringList tasks = nonEmptyUIDs(taskUIDs);
    const QList<TaskListStatement> reads = statementsFor(m_db, tasks, projectUIDs);
    bool ok = readTokens(reads.at(0), tasks);
    ok = readAttachmentCounts(reads.at(1), tasks) && ok;
    ok = readProjectNames(projectUIDs, reads.at(2)) && ok;
    return ok;
}

qint32 TaskRowDecorations::contextIndex(const QString& uid, const QString& name)
{
    // Rows come ordered by role and name, so the same context mostly follows itself.
    if (!m_contexts.isEmpty() && m_contexts.constLast().uid == uid && m_contexts.constLast().name == name)
        return qint32(m_contexts.size() - 1);
    const auto found = m_contextIndex.constFind(uid);
    if (found != m_contextIndex.constEnd() && m_contexts.at(found.value()).name == name)
        return found.value();
    // A context renamed since the last read gets a new entry; older tokens keep what they read.
    m_contexts.append(Context { uid, name });
    const qint32 index = qint32(m_contexts.size() - 1);
    m_contextIndex.insert(uid, index);
    return index;
}

QStringList TaskRowDecorations::storedProjectUIDs(const QStringList& projectUIDs)
{
    QStringList stored;
    for (const QString& uid : distinctUIDs(projectUIDs)) {
        if (TaskListKind::rowNameOf(uid).isEmpty())
            stored << uid;
    }
    return stored;
}

QList<TaskListStatement> TaskRowDecorations::statements(const QSqlDatabase& db, const QStringList& taskUIDs,
                                                        const QStringList& projectUIDs)
{
    return statementsFor(db, nonEmptyUIDs(taskUIDs), projectUIDs);
}

QList<TaskListStatement> TaskRowDecorations::statementsFor(const QSqlDatabase& db, const QStringList& tasks,
                                                           const QStringList& projectUIDs)
{
    const KySqlRunner runner(db);
    QList<TaskListStatement> result;
    if (!tasks.isEmpty()) {
        const QVariantList boundTasks = bound(tasks);
        // A token row names its task by its place in the bound list, so the reader
        // finds the task's own uid text without looking it up.
        const QString positions = runner.isPostgres()
            ? QStringLiteral("json_array_elements_text(cast(? as json)) with ordinality as j(value, n)")
            : QStringLiteral("json_each(?) j");
        const QString position = runner.isPostgres() ? QStringLiteral("j.n - 1") : QStringLiteral("j.key");
        result << TaskListStatement {
            QStringLiteral("select ") + position + QStringLiteral(", cs.uid, ic.type, cs.subject from ")
                + positions + QStringLiteral(", nuitemcontext ic, nucontexts cs "
                           "where ic.itemuid = j.value and cs.uid = ic.contextuid "
                           "and (ic.type = '' or ic.type is null or ic.type = 'R' or ic.type = 'A' "
                           "or ic.type = 'C' or ic.type = 'I') "
                           "order by ic.type desc nulls last, cs.subject"),
            boundTasks };
        // Joined like the tokens: the database looks each listed task up in the attachments'
        // index instead of collecting the whole list first.
        const QString group = runner.isPostgres() ? QStringLiteral("j.n") : QStringLiteral("j.key");
        result << TaskListStatement {
            QStringLiteral("select ") + position + QStringLiteral(", count(*) from ") + positions
                + QStringLiteral(", nuattachments a where a.itemuid = j.value group by ") + group,
            boundTasks };
    } else {
        result << TaskListStatement() << TaskListStatement();
    }
    // A context's uid where a project's belongs comes back marked (an earlier version
    // filed tasks dropped on a context list under it).
    if (readsAllProjects(projectUIDs)) {
        result << TaskListStatement { QStringLiteral("select uid, name, 0 from nuprojects "
                                                     "union all select uid, null, 1 from nucontexts"),
                                      QVariantList() };
        return result;
    }
    const QStringList stored = storedProjectUIDs(projectUIDs);
    if (!stored.isEmpty()) {
        result << TaskListStatement { QStringLiteral("select uid, name, 0 from nuprojects where uid in ")
                                          + uidSet(runner)
                                          + QStringLiteral(" union all select uid, null, 1 from nucontexts "
                                                           "where uid in ")
                                          + uidSet(runner),
                                      bound(stored) + bound(stored) };
    } else {
        result << TaskListStatement();
    }
    return result;
}

bool TaskRowDecorations::readTokens(const TaskListStatement& statement, const QStringList& tasks)
{
    if (statement.isEmpty())
        return true;
    // The chains are built per place in the list; only tasks with a token get an entry.
    std::vector<std::pair<qint32, qint32>> read(size_t(tasks.size()), { -1, -1 });   // first, last
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    while (rows.next()) {
        bool valid = false;
        const qint64 place = rows.value(0).toLongLong(&valid);
        if (!valid || place < 0 || place >= tasks.size())
            continue;
        // A fixed-width column may hand back the plain letter as a blank.
        const QString role = rows.value(2).toString().trimmed();
        const qint32 token = qint32(m_tokens.size());
        m_tokens.append(Token { contextIndex(rows.value(1).toString(), rows.value(3).toString()), -1,
                                role.isEmpty() ? QChar() : role.at(0) });
        auto& chain = read[size_t(place)];
        if (chain.second < 0)
            chain.first = token;
        else
            m_tokens[chain.second].next = token;
        chain.second = token;
    }
    for (size_t place = 0; place < read.size(); ++place) {
        if (read[place].first >= 0)
            m_entries.insert(tasks.at(qsizetype(place)), Entry { read[place].first, 0 });
    }
    return rows.ok();
}

bool TaskRowDecorations::readAttachmentCounts(const TaskListStatement& statement, const QStringList& tasks)
{
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    while (rows.next()) {
        bool valid = false;
        const qint64 place = rows.value(0).toLongLong(&valid);
        if (valid && place >= 0 && place < tasks.size())
            m_entries[tasks.at(qsizetype(place))].attachments = rows.value(1).toInt();
    }
    return rows.ok();
}

bool TaskRowDecorations::readsAllProjects(const QStringList& projectUIDs)
{
    return projectUIDs.size() >= WholeProjectTable;
}

bool TaskRowDecorations::readProjectNames(const QStringList& projectUIDs, const TaskListStatement& statement)
{
    if (readsAllProjects(projectUIDs)) {
        // Every project is read; of the other uids only the review lists have names.
        for (const TaskListKind& kind : TaskListKind::all()) {
            if (kind.rowName)
                m_projectNames.insert(QString(kind.id), QString::fromLatin1(kind.rowName));
        }
    } else {
        // A project that no row holds (any more) reads as empty text.
        for (const QString& uid : distinctUIDs(projectUIDs)) {
            const QString fixed = TaskListKind::rowNameOf(uid);
            m_projectNames.insert(uid, fixed);
        }
    }
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    QStringList contexts;
    while (rows.next()) {
        if (rows.value(2).toInt() == 1)
            contexts << rows.value(0).toString();
        else
            m_projectNames.insert(rows.value(0).toString(), rows.value(1).toString());
    }
    // A project of the same uid wins.
    for (const QString& uid : std::as_const(contexts)) {
        if (m_projectNames.value(uid).isEmpty())
            m_strayContexts.insert(uid);
    }
    return rows.ok();
}

bool TaskRowDecorations::isStrayProject(const QString& projectUID) const
{
    return StrayProjects::isListId(projectUID) || m_strayContexts.contains(projectUID);
}

QString TaskRowDecorations::shownProjectUID(const QString& projectUID) const
{
    return isStrayProject(projectUID) ? QString(KyListIds::Inbox) : projectUID;
}

bool TaskRowDecorations::hasProject(const QString& projectUID) const
{
    return projectUID.isEmpty() || m_projectNames.contains(projectUID);
}

QList<QStringList> TaskRowDecorations::contextTokens(const QString& taskUID) const
{
    QList<QStringList> tokens;
    const auto found = m_entries.constFind(taskUID);
    if (found == m_entries.constEnd())
        return tokens;
    for (qint32 at = found->firstToken; at >= 0; at = m_tokens.at(at).next) {
        const Token& token = m_tokens.at(at);
        const Context& context = m_contexts.at(token.context);
        tokens << QStringList { context.uid, token.role.isNull() ? QString() : QString(token.role), context.name };
    }
    return tokens;
}

int TaskRowDecorations::attachmentCount(const QString& taskUID) const
{
    const auto found = m_entries.constFind(taskUID);
    return found == m_entries.constEnd() ? 0 : found->attachments;
}

QString TaskRowDecorations::projectName(const QString& projectUID) const
{
    if (isStrayProject(projectUID)) {
        const QString inbox = m_projectNames.value(QString(KyListIds::Inbox));
        return inbox.isEmpty() ? QStringLiteral("Inbox") : inbox;
    }
    return m_projectNames.value(projectUID);
}

QString TaskRowDecorations::attachmentOwner(const QSqlDatabase& db, const QString& attachmentUID)
{
    if (attachmentUID.isEmpty())
        return QString();
    return KySqlRunner(db).value(QStringLiteral("select itemuid from nuattachments where uid=?"), { attachmentUID })
        .toString();
}
