#include "models/taskrowdecorations.h"

#include "storage/kytaskcolumns.h"
#include "models/contexttokentext.h"
#include "models/taskling.h"
#include "models/tasktreewalk.h"
#include "models/taskuidorder.h"
#include "storage/kylookupconnection.h"
#include "storage/kyrowtextview.h"
#include "storage/kysqljsonlist.h"
#include "storage/kysqlrunner.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A row's place in the bound list (its first column): an integer, or a text that reads as one.
bool placeOf(const KySqlRows& rows, qint64* place)
{
    if (rows.integer(0, place))
        return true;
    bool valid = false;
    *place = rows.text(0).toLongLong(&valid);
    return valid;
}

} // namespace

TaskRowDecorations::TaskRowDecorations(const QSqlDatabase& db)
    : m_db(db), m_lookups(db)
{
}

void TaskRowDecorations::clear()
{
    m_contexts.clear();
    m_contextIndex.clear();
    m_tokens.clear();
    m_entries.clear();
    m_fullEntries.clear();
    m_projects.clear();
    m_projectsAsGiven.clear();
    m_plainContextRows.clear();
    m_projectRows.clear();
}

void TaskRowDecorations::letGoOfConnection()
{
    m_db = QSqlDatabase();
    m_lookups = QSqlDatabase();
}

void TaskRowDecorations::absorb(TaskRowDecorations&& other)
{
    if (m_contexts.isEmpty() && m_tokens.isEmpty() && m_entries.isEmpty() && m_fullEntries.isEmpty()
        && m_projects.isEmpty()) {
        m_contexts = std::move(other.m_contexts);
        m_contextIndex = std::move(other.m_contextIndex);
        m_tokens = std::move(other.m_tokens);
        m_entries = std::move(other.m_entries);
        m_fullEntries = std::move(other.m_fullEntries);
        m_projects.absorb(std::move(other.m_projects));
        m_projectsAsGiven.append(other.m_projectsAsGiven);
        m_plainContextRows = std::move(other.m_plainContextRows);
        m_projectRows = std::move(other.m_projectRows);
        other.clear();
        return;
    }
    // Other's tokens go after these, naming these contexts.
    QList<qint32> contextAt;
    contextAt.reserve(other.m_contexts.size());
    for (const Context& context : std::as_const(other.m_contexts))
        contextAt << contextIndex(context.uid, context.name);
    const qint32 offset = qint32(m_tokens.size());
    m_tokens.reserve(m_tokens.size() + other.m_tokens.size());
    for (Token token : std::as_const(other.m_tokens)) {
        token.context = contextAt.at(token.context);
        if (token.next >= 0)
            token.next += offset;
        m_tokens.append(token);
    }
    // Other's tables join these as they are (a token index moved by the offset) once a
    // table is full, after these, so that what other holds comes first; before, other's
    // entries are put into the table read last.
    const auto shifted = [offset](Entries& entries) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->firstToken >= 0)
                it->firstToken += offset;
        }
    };
    if (!other.m_fullEntries.isEmpty() || m_entries.size() >= FullEntries || other.m_entries.size() >= FullEntries) {
        if (!m_entries.isEmpty())
            m_fullEntries.append(std::move(m_entries));
        for (Entries& full : other.m_fullEntries) {
            shifted(full);
            m_fullEntries.append(std::move(full));
        }
        shifted(other.m_entries);
        m_entries = std::move(other.m_entries);
    } else {
        m_entries.reserve(m_entries.size() + other.m_entries.size());
        for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it) {
            Entry entry = it.value();
            if (entry.firstToken >= 0)
                entry.firstToken += offset;
            m_entries.insert(it.key(), entry);
        }
    }
    m_projects.absorb(std::move(other.m_projects));
    m_projectsAsGiven.append(other.m_projectsAsGiven);
    for (auto it = other.m_plainContextRows.cbegin(); it != other.m_plainContextRows.cend(); ++it)
        m_plainContextRows[it.key()] += it.value();
    for (auto it = other.m_projectRows.cbegin(); it != other.m_projectRows.cend(); ++it) {
        ProjectRows& held = m_projectRows[it.key()];
        held.rows += it->rows;
        if (!held.first)
            held.first = it->first;
    }
    other.clear();
}

bool TaskRowDecorations::load(const QStringList& taskUIDs, const QStringList& projectUIDs, ListedTasks* listed)
{
    clear();
    m_failure.clear();
    bool ok = true;
    qint64 links = 0;
    if (listed && readsWholeTables(taskUIDs.size(), &links)) {
        ok = readWholeTables(*listed, qMin(qint64(taskUIDs.size()), links));
        ok = readProjectNames(projectUIDs, TaskRowProjectNames::statement(m_db, projectUIDs)) && ok;
    } else {
        // A whole list's look-ups go beside its connection, where its pages stay.
        m_lookups = KyLookupConnection::of(m_db);
        ok = add(taskUIDs, projectUIDs);
        if (!ok && m_lookups.connectionName() != m_db.connectionName()) {
            // Read again here, so that a failure is the list's own connection's.
            clear();
            m_lookups = m_db;
            ok = add(taskUIDs, projectUIDs);
        }
        m_lookups = m_db;
    }
    // A whole list's project uids (one per row where rows of a project are apart) are not
    // worth their memory: only a staged load's batches use them.
    m_projectsAsGiven = QStringList();
    m_tokens.squeeze();
    return ok;
}

bool TaskRowDecorations::add(const QStringList& taskUIDs, const QStringList& projectUIDs)
{
    // Each task read anew starts empty, so links or attachments removed since are gone.
    // Its old tokens stay unused in the pool until the next load.
    if (!m_entries.isEmpty() || !m_fullEntries.isEmpty()) {
        for (const QString& uid : taskUIDs) {
            m_entries.remove(uid);
            for (Entries& full : m_fullEntries)
                full.remove(uid);
        }
    }
    m_failure.clear();
    const QStringList tasks = TaskUidOrder::sorted(taskUIDs);
    const QList<TaskListStatement> reads = statementsFor(m_lookups, tasks, projectUIDs);
    bool ok = readTokens(reads.at(0), tasks);
    ok = readAttachmentCounts(reads.at(1), tasks) && ok;
    ok = readProjectNames(projectUIDs, reads.at(2)) && ok;
    m_projectsAsGiven.append(projectUIDs);
    return ok;
}

// A list about as long as the link table is read through the whole table: one pass in
// the table's own order costs less than looking each task up, however sorted. The
// largest id stands for the number of rows (ids only grow).
bool TaskRowDecorations::readsWholeTables(qsizetype tasks, qint64* links) const
{
    if (tasks < WholeLinkTable)
        return false;
    bool ok = false;
    *links = KySqlRunner(m_db).value(QStringLiteral("select max(id) from nuitemcontext"), {}, &ok).toLongLong();
    return ok && *links <= qint64(tasks) * 4;
}

bool TaskRowDecorations::readWholeTables(ListedTasks& listed, qint64 expectedEntries)
{
    const KySqlRunner runner(m_db);
    // Room for the entries at once: each time the table grew it would hash every uid
    // held again, each in a node of its own far apart in memory.
    if (expectedEntries > 0)
        m_entries.reserve(qsizetype(expectedEntries));
    // Each token is put in front of its task's chain, so that one look-up per row is
    // enough: the rows come in the reverse of the tokens' order, or, on SQLite, in the
    // table's order and the chains are put in order afterwards. The links are read in
    // the table's order: SQLite would otherwise gather them through the role letter's index.
    const bool here = ordersTokensHere();
    // On SQLite the links are joined to their contexts here, from the context table read
    // first: SQLite looked each link's context up in that table's index, about half of
    // the read. As SQL joins them, while every context's uid is text or NULL.
    ContextLinkJoin contexts(contextIndexOf());
    const bool joinsHere = here && contexts.read(m_db);
    KySqlRows rows = runner.select(
        joinsHere ? QStringLiteral("select ic.itemuid, ic.contextuid, ic.type from nuitemcontext ic not indexed where ")
                + tokenRoleTest()
                  : QStringLiteral("select ic.itemuid, cs.uid, ic.type, cs.subject from nuitemcontext ic ")
                + (here ? QStringLiteral("not indexed ") : QString())
                + QStringLiteral("cross join nucontexts cs where cs.uid = ic.contextuid and ") + tokenRoleTest()
                + (here ? QString() : QStringLiteral(" order by ic.type asc nulls first, cs.subject desc")));
    QList<QString> chained;
    ContextsMet met;
    // Each row's task is looked up as the row is read, by its stored bytes; its token
    // is joined here to each of its contexts' rows.
    KyRowTextView uid;
    while (rows.next()) {
        const std::vector<qint32>* joined = nullptr;
        if (joinsHere && !(joined = contexts.joined(rows, 1)))
            continue;
        uid.read(rows, 0);
        const Token read = joinsHere ? roleOf(rows, 2) : tokenOf(rows, &met);
        const QString task = listed.listedUID(uid.view());
        if (task.isNull())
            continue;
        const size_t joinedCount = joined ? joined->size() : 1;
        for (size_t i = 0; i < joinedCount; ++i) {
            Token made = read;
            if (joined)
                made.context = joined->at(i);
            const qint32 token = appendToken(made);
            // One look-up: a task met first gets an entry without a token.
            Entry& entry = m_entries[task];
            if (entry.firstToken < 0) {
                entry.firstToken = token;
            } else {
                m_tokens[token].next = entry.firstToken;
                entry.firstToken = token;
                chained << task;
            }
        }
    }
    if (here)
        orderTokens(chained);
    bool ok = noteRead(rows);
    KySqlRows attachments =
        runner.select(QStringLiteral("select itemuid, count(*) from nuattachments group by itemuid"));
    while (attachments.next()) {
        uid.read(attachments, 0);
        const QString task = listed.listedUID(uid.view());
        if (!task.isNull())
            m_entries[task].attachments = attachments.value(1).toInt();
    }
    return noteRead(attachments) && ok;
}

bool TaskRowDecorations::noteRead(const KySqlRows& rows)
{
    if (!rows.ok())
        noteFailure(rows.errorText());
    return rows.ok();
}

void TaskRowDecorations::noteFailure(const QString& failure)
{
    if (m_failure.isEmpty())
        m_failure = failure;
}

TaskRowDecorations::Token TaskRowDecorations::tokenOf(const QString& contextUID, const QString& type,
                                                     const QString& contextName)
{
    // A fixed-width column may hand back the plain letter as a blank.
    const QString role = type.trimmed();
    const QChar letter = role.isEmpty() ? QChar() : role.at(0);
    return Token { contextIndex(contextUID, contextName), -1, letter, ContextTokenText::rankOf(letter, type.isNull()) };
}

// Each link makes three texts and hashes one otherwise, for a context and a role that a
// few hundred thousand links share. Anything but a context met before in this read,
// with an ASCII letter for its role or none, takes the way of texts.
TaskRowDecorations::Token TaskRowDecorations::tokenOf(const KySqlRows& rows, ContextsMet* met)
{
    const KySqlRows::Stored uid = rows.stored(1);
    const KySqlRows::Stored type = rows.stored(2);
    const KySqlRows::Stored name = rows.stored(3);
    if (uid.kind == KySqlRows::Stored::Text && name.kind == KySqlRows::Stored::Text
        && (type.kind == KySqlRows::Stored::Null || type.kind == KySqlRows::Stored::Text)) {
        QChar letter;
        const bool plain = type.kind == KySqlRows::Stored::Null || ContextTokenText::asciiLetter(type.utf8, &letter);
        if (plain && !met->empty()) {
            const ContextMet& found = (*met)[ContextTokenText::slotOf(uid.utf8)];
            if (found.context >= 0 && QByteArrayView(found.uid) == uid.utf8
                && ContextTokenText::asciiEquals(name.utf8, m_contexts.at(found.context).name))
                return Token { found.context, -1, letter,
                               ContextTokenText::rankOf(letter, type.kind == KySqlRows::Stored::Null) };
        }
    }
    const Token token = tokenOf(rows.text(1), rows.text(2), rows.text(3));
    const KySqlRows::Stored stored = rows.stored(1);
    if (stored.kind == KySqlRows::Stored::Text) {
        if (met->empty())
            met->resize(ContextTokenText::Slots);
        (*met)[ContextTokenText::slotOf(stored.utf8)] = ContextMet { stored.utf8.toByteArray(), token.context };
    }
    return token;
}

ContextLinkJoin::IndexOf TaskRowDecorations::contextIndexOf()
{
    return [this](const QString& uid, const QString& name) { return contextIndex(uid, name); };
}

TaskRowDecorations::Token TaskRowDecorations::roleOf(const KySqlRows& rows, int column)
{
    const KySqlRows::Stored type = rows.stored(column);
    QChar letter;
    if (type.kind == KySqlRows::Stored::Null)
        return Token { -1, -1, letter, ContextTokenText::rankOf(letter, true) };
    if (type.kind == KySqlRows::Stored::Text && ContextTokenText::asciiLetter(type.utf8, &letter))
        return Token { -1, -1, letter, ContextTokenText::rankOf(letter, false) };
    const QString text = rows.text(column);
    const QString role = text.trimmed();
    letter = role.isEmpty() ? QChar() : role.at(0);
    return Token { -1, -1, letter, ContextTokenText::rankOf(letter, text.isNull()) };
}

qint32 TaskRowDecorations::appendToken(const Token& token)
{
    m_tokens.append(token);
    return qint32(m_tokens.size() - 1);
}

// SQLite sorts a few hundred thousand rows far slower than putting the few tokens of
// each task in order here, in the order its own sort would give (role, then the name's
// code points). PostgreSQL sorts them itself, by its collation as always.
bool TaskRowDecorations::ordersTokensHere() const
{
    return !KySqlRunner(m_db).isPostgres();
}

void TaskRowDecorations::orderTokens(const QList<QString>& tasks)
{
    std::vector<qint32> chain;
    for (const QString& task : tasks) {
        const auto entry = m_entries.find(task);
        if (entry == m_entries.end())
            continue;
        chain.clear();
        for (qint32 at = entry->firstToken; at >= 0; at = m_tokens.at(at).next)
            chain.push_back(at);
        std::stable_sort(chain.begin(), chain.end(), [this](qint32 a, qint32 b) {
            const Token& x = m_tokens.at(a);
            const Token& y = m_tokens.at(b);
            if (x.rank != y.rank)
                return x.rank > y.rank;
            return ContextTokenText::beforeInCodePoints(m_contexts.at(x.context).name, m_contexts.at(y.context).name);
        });
        entry->firstToken = chain.front();
        for (size_t i = 0; i < chain.size(); ++i)
            m_tokens[chain[i]].next = i + 1 < chain.size() ? chain[i + 1] : -1;
    }
}

qint32 TaskRowDecorations::contextIndex(const QString& uid, const QString& name)
{
    // Where rows come ordered by role and name, the same context mostly follows itself.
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

QList<TaskListStatement> TaskRowDecorations::statements(const QSqlDatabase& db, const QStringList& taskUIDs,
                                                        const QStringList& projectUIDs)
{
    return statementsFor(db, TaskUidOrder::sorted(taskUIDs), projectUIDs);
}

QString TaskRowDecorations::tokenRoleTest()
{
    return QStringLiteral("(ic.type = '' or ic.type is null or ic.type = 'R' or ic.type = 'A' "
                          "or ic.type = 'C' or ic.type = 'I')");
}

QString TaskRowDecorations::linksWithContextsSql()
{
    // The contexts come first, each marked by the place -1: a compound's parts are read in turn.
    return QStringLiteral("select -1, uid, null, subject from (select uid, subject from nucontexts order by rowid "
                          "limit ?) union all select j.key, ic.contextuid, ic.type, null from json_each(?) j "
                          "cross join nuitemcontext ic where ic.itemuid = j.value and ")
        + tokenRoleTest();
}

QList<TaskListStatement> TaskRowDecorations::statementsFor(const QSqlDatabase& db, const QStringList& tasks,
                                                           const QStringList& projectUIDs)
{
    const KySqlRunner runner(db);
    QList<TaskListStatement> result;
    if (!tasks.isEmpty()) {
        const QVariantList boundTasks { KySqlJsonList::array(tasks) };
        // A row names its task by its place in the bound list, so the reader finds the
        // task's own uid text without looking it up. The list comes in index order and is
        // looked up in that order.
        const QString positions = runner.isPostgres()
            ? QStringLiteral("json_array_elements_text(cast(? as json)) with ordinality as j(value, n)")
            : QStringLiteral("json_each(?) j");
        const QString position = runner.isPostgres() ? QStringLiteral("j.n - 1") : QStringLiteral("j.key");
        result << TaskListStatement {
            QStringLiteral("select ") + position + QStringLiteral(", cs.uid, ic.type, cs.subject from ") + positions
                + QStringLiteral(" cross join nuitemcontext ic cross join nucontexts cs "
                                 "where ic.itemuid = j.value and cs.uid = ic.contextuid and ")
                + tokenRoleTest()
                + (runner.isPostgres() ? QStringLiteral(" order by ic.type desc nulls last, cs.subject") : QString()),
            boundTasks };
        const QString group = runner.isPostgres() ? QStringLiteral("j.n") : QStringLiteral("j.key");
        // Most files hold no attachment: the first join, of at most one row, ends the
        // statement before it takes the bound list apart and looks up each task.
        result << TaskListStatement {
            QStringLiteral("select ") + position
                + QStringLiteral(", count(*) from (select 1 from nuattachments limit 1) any_attachment cross join ")
                + positions + QStringLiteral(" cross join nuattachments a where a.itemuid = j.value group by ")
                + group,
            boundTasks };
    } else {
        result << TaskListStatement() << TaskListStatement();
    }
    result << TaskRowProjectNames::statement(db, projectUIDs);
    return result;
}

bool TaskRowDecorations::readTokens(const TaskListStatement& statement, const QStringList& tasks)
{
    if (statement.isEmpty())
        return true;
    // The chains are built per place in the list; only tasks with a token get an entry.
    std::vector<std::pair<qint32, qint32>> read(size_t(tasks.size()), { -1, -1 });   // first, last
    QList<QString> chained;
    ContextsMet met;
    // A long list reads the context table before its links and joins them here: SQLite
    // looked each link's context up in that table's index. Where the table is as long as the
    // list, or holds a uid SQL compares otherwise, SQL joins them (no link was read yet).
    bool joinsHere = tasks.size() >= JoinsContextsHere && ordersTokensHere();
    ContextLinkJoin contexts(contextIndexOf());
    qint64 contextRows = 0;
    KySqlRows rows = KySqlRunner(m_lookups).select(
        joinsHere ? linksWithContextsSql() : statement.sql,
        joinsHere ? QVariantList { qint64(tasks.size()), statement.values.first() } : statement.values);
    while (rows.next()) {
        qint64 place = -1;
        if (!placeOf(rows, &place) || place >= tasks.size())
            continue;
        if (place < 0) {
            if (joinsHere && (++contextRows >= tasks.size() || !contexts.take(rows, 1, 3))) {
                joinsHere = false;
                rows = KySqlRunner(m_lookups).select(statement.sql, statement.values);
            }
            continue;
        }
        const std::vector<qint32>* joined = joinsHere ? contexts.joined(rows, 1) : nullptr;
        if (joinsHere && !joined)
            continue;
        const Token token = joinsHere ? roleOf(rows, 2) : tokenOf(rows, &met);
        auto& chain = read[size_t(place)];
        for (size_t i = 0; i < (joined ? joined->size() : 1); ++i) {
            const qint32 at = appendToken(joined ? Token { joined->at(i), -1, token.role, token.rank } : token);
            if (chain.second < 0) {
                chain.first = at;
            } else {
                m_tokens[chain.second].next = at;
                chained << tasks.at(qsizetype(place));
            }
            chain.second = at;
        }
    }
    // Room for every entry at once: growing the table would hash each uid held again.
    qsizetype withTokens = 0;
    for (const auto& chain : read)
        withTokens += chain.first >= 0 ? 1 : 0;
    if (withTokens > 0)
        m_entries.reserve(m_entries.size() + withTokens);
    for (size_t place = 0; place < read.size(); ++place) {
        if (read[place].first >= 0)
            m_entries.insert(tasks.at(qsizetype(place)), Entry { read[place].first, 0 });
    }
    if (ordersTokensHere())
        orderTokens(chained);
    return noteRead(rows);
}

bool TaskRowDecorations::readAttachmentCounts(const TaskListStatement& statement, const QStringList& tasks)
{
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(m_lookups).select(statement.sql, statement.values);
    while (rows.next()) {
        qint64 place = -1;
        if (placeOf(rows, &place) && place >= 0 && place < tasks.size())
            m_entries[tasks.at(qsizetype(place))].attachments = rows.value(1).toInt();
    }
    return noteRead(rows);
}

bool TaskRowDecorations::readProjectNames(const QStringList& projectUIDs, const TaskListStatement& statement)
{
    QString failure;
    if (m_projects.read(m_lookups, projectUIDs, statement, &failure))
        return true;
    noteFailure(failure);
    return false;
}

const TaskRowDecorations::Entry* TaskRowDecorations::findEntry(const QString& taskUID) const
{
    const auto found = m_entries.constFind(taskUID);
    if (found != m_entries.constEnd())
        return &found.value();
    for (qsizetype i = m_fullEntries.size() - 1; i >= 0; --i) {
        const auto inFull = m_fullEntries.at(i).constFind(taskUID);
        if (inFull != m_fullEntries.at(i).constEnd())
            return &inFull.value();
    }
    return nullptr;
}

QList<QStringList> TaskRowDecorations::contextTokens(const QString& taskUID) const
{
    QList<QStringList> tokens;
    const Entry* found = findEntry(taskUID);
    if (!found)
        return tokens;
    for (qint32 at = found->firstToken; at >= 0; at = m_tokens.at(at).next) {
        const Token& token = m_tokens.at(at);
        const Context& context = m_contexts.at(token.context);
        tokens << QStringList { context.uid, token.role.isNull() ? QString() : QString(token.role), context.name };
    }
    return tokens;
}

void TaskRowDecorations::appendPlainContexts(const QString& taskUID, QList<QPair<QString, QString>>* into,
                                             QSet<QString>* seen) const
{
    const Entry* found = findEntry(taskUID);
    if (!found)
        return;
    for (qint32 at = found->firstToken; at >= 0; at = m_tokens.at(at).next) {
        const Token& token = m_tokens.at(at);
        if (!token.role.isNull())
            continue;
        const Context& context = m_contexts.at(token.context);
        if (seen->contains(context.uid))
            continue;
        seen->insert(context.uid);
        into->append({ context.uid, context.name });
    }
}

void TaskRowDecorations::countPlainContexts(const QStringList& taskUIDs)
{
    for (const QString& uid : taskUIDs)
        visitPlainContexts(uid, [this](const QString& context, const QString&) { ++m_plainContextRows[context]; });
}

void TaskRowDecorations::countProjectRows(const QList<Taskling*>& nodes)
{
    ProjectRowCounter counter(&m_projectRows);
    TaskTreeWalk::forEachRow(nodes, [&](Taskling* node) {
        counter.add(node, node->text(KyTaskColumns::ColProjectUid));
        return true;
    });
}

// Whether the plain token at comes after another plain token of its context in the chain
// from first (a task linked to one context by an empty and by a NULL role letter).
bool TaskRowDecorations::isRepeatedPlain(qint32 first, qint32 at) const
{
    const QString& uid = m_contexts.at(m_tokens.at(at).context).uid;
    for (qint32 before = first; before != at; before = m_tokens.at(before).next) {
        if (m_tokens.at(before).role.isNull() && m_contexts.at(m_tokens.at(before).context).uid == uid)
            return true;
    }
    return false;
}

void TaskRowDecorations::findPlainLinks(const QSet<QString>& contextUIDs, const PlainLinkFound& found) const
{
    // The contexts asked for as indexes, so that a token needs no hashing.
    std::vector<bool> wanted(size_t(m_contexts.size()), false);
    bool any = false;
    for (qsizetype i = 0; i < m_contexts.size(); ++i) {
        if (contextUIDs.contains(m_contexts.at(i).uid)) {
            wanted[size_t(i)] = true;
            any = true;
        }
    }
    if (!any)
        return;
    const auto visitTable = [&](const Entries& entries) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            bool links = false;
            for (qint32 at = it->firstToken; at >= 0 && !links; at = m_tokens.at(at).next)
                links = m_tokens.at(at).role.isNull() && wanted[size_t(m_tokens.at(at).context)];
            // A task read again since has its tokens in a later table.
            if (!links || findEntry(it.key()) != &it.value())
                continue;
            int place = 0;
            visitPlainContexts(it.key(), [&](const QString& uid, const QString& name) {
                if (contextUIDs.contains(uid))
                    found(it.key(), uid, name, place);
                ++place;
            });
        }
    };
    visitTable(m_entries);
    for (const Entries& full : m_fullEntries)
        visitTable(full);
}

QStringList TaskRowDecorations::renameContext(const QString& contextUID, const QString& name)
{
    std::vector<bool> renamed(size_t(m_contexts.size()), false);
    bool any = false;
    for (qsizetype i = 0; i < m_contexts.size(); ++i) {
        if (m_contexts.at(i).uid == contextUID) {
            m_contexts[i].name = name;
            renamed[size_t(i)] = true;
            any = true;
        }
    }
    QStringList reorder;
    if (!any)
        return reorder;
    const auto visitTable = [&](const Entries& entries) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            // Tokens are ordered by role, then by name: only one beside another of its role may move.
            bool hit = false;
            bool shared = false;
            for (qint32 at = it->firstToken; at >= 0; at = m_tokens.at(at).next) {
                const Token& token = m_tokens.at(at);
                if (!renamed[size_t(token.context)])
                    continue;
                hit = true;
                for (qint32 other = it->firstToken; other >= 0 && !shared; other = m_tokens.at(other).next)
                    shared = other != at && m_tokens.at(other).rank == token.rank;
            }
            if (hit && shared && findEntry(it.key()) == &it.value())
                reorder << it.key();
        }
    };
    visitTable(m_entries);
    for (const Entries& full : m_fullEntries)
        visitTable(full);
    return reorder;
}

int TaskRowDecorations::attachmentCount(const QString& taskUID) const
{
    const Entry* found = findEntry(taskUID);
    return found ? found->attachments : 0;
}

QString TaskRowDecorations::attachmentOwner(const QSqlDatabase& db, const QString& attachmentUID)
{
    if (attachmentUID.isEmpty())
        return QString();
    return KySqlRunner(db).value(QStringLiteral("select itemuid from nuattachments where uid=?"), { attachmentUID })
        .toString();
}
