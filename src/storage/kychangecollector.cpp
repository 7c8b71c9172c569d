/*
 * Gathers what one transaction changes by running its own queries on the writing connection.
 * aboutToWrite keeps a task's state before a statement alters it, written records the row and
 * fills in a state not kept yet, and take reads the tasks again and pairs both states in the
 * batch. The first state kept for a task stands for the whole transaction, however many writes
 * follow. Everything is keyed by uid and lasts until take or clear, so a collector serves one
 * transaction at a time.
 */
#include "kychangecollector.h"

#include "kylostconnections.h"
#include "kytaskcolumns.h"

#include <QPair>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <functional>

namespace {

// Atomic, since collectors on connections of different threads add to the same count.
std::atomic<quint64> s_readCount{0};

const QString kTasks = QStringLiteral("nuitems");
const QString kTaskContexts = QStringLiteral("nuitemcontext");

// Rows read in one go when the tasks' state after a transaction is read.
constexpr int kReadChunk = 200;

// NULL becomes an empty string, so the isEmpty() tests below treat a NULL column like a missing
// row.
QString nullable(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Past the statement path's error handling: a failed read is no failed write.
bool readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
              const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    ++s_readCount;
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    // A failed prepare and a failed exec both end here, before row was called at all, so a caller
    // that ignores the result is left with empty details.
    if (!ok) {
        KyLostConnections::noteLossFoundAside(db, query.lastError());
        return false;
    }
    while (query.next())
        row(query);
    return true;
}

// The task and context of a link row, empty when there is no such row.
QPair<QString, QString> readLink(const QSqlDatabase& db, const QString& linkUid)
{
    QPair<QString, QString> link;
    readRows(db, QStringLiteral("select itemuid, contextuid from nuitemcontext where uid=?"), { linkUid },
             [&](const QSqlQuery& query) {
                 // A link whose itemuid is NULL leaves the pair's first part empty, which the
                 // callers take as no task.
                 if (link.first.isEmpty()) {
                     link.first = nullable(query.value(0));
                     link.second = nullable(query.value(1));
                 }
             });
    return link;
}

QString changeKey(const QString& tableName, const QString& uid)
{
    // The separator keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would
    // share a key.
    return tableName + QChar(0x1f) + uid;
}

} // namespace

quint64 KyChangeCollector::readCount()
{
    return s_readCount.load();
}

QHash<QString, KyChangeCollector::TaskState> KyChangeCollector::readTasks(const QSqlDatabase& db,
                                                                         const QStringList& uids)
{
    QHash<QString, TaskState> tasks;
    // Limits the values bound in one statement: 450 uids are read as 200, 200 and 50.
    for (int from = 0; from < uids.size(); from += kReadChunk) {
        const QStringList chunk = uids.mid(from, kReadChunk);
        QVariantList values;
        QStringList marks;
        for (const QString& uid : chunk) {
            values << uid;
            marks << QStringLiteral("?");
        }
        // The left join returns a task without links as one row with a NULL context, and a task
        // with three links as three rows, which the callback folds into one state. Task columns
        // start at position 3, after uid, project and context.
        readRows(db,
                 QStringLiteral("select nu.uid, nu.nuprojects_uid, ac.contextuid, nu.")
                     + KyTaskColumns::names().join(QStringLiteral(", nu."))
                     + QStringLiteral(" from nuitems nu left join nuitemcontext ac on ac.itemuid=nu.uid where nu.uid in (")
                     + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                 values, [&](const QSqlQuery& query) {
                     // The entry is made by the first row found, so a uid without a row is absent
                     // from the result and value() gives the callers a state with exists false.
                     TaskState& task = tasks[query.value(0).toString()];
                     task.exists = true;
                     task.project = nullable(query.value(1));
                     const QString context = nullable(query.value(2));
                     if (!context.isEmpty() && !task.contexts.contains(context))
                         task.contexts << context;
                     // The joined rows of a task differ only in the context, so its values are
                     // taken once; appending them again would break the match between position and
                     // column.
                     if (task.values.isEmpty()) {
                         for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
                             task.values << query.value(3 + column);
                     }
                 });
    }
    return tasks;
}

QStringList KyChangeCollector::changedColumns(const TaskState& was, const TaskState& now)
{
    QStringList changed;
    for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column) {
        const QVariant before = was.values.value(column);
        const QVariant after = now.values.value(column);
        // NULL and empty text give the same string, so nullness is compared separately: going from
        // NULL to "" counts as a change, while a number 5 and the text "5" do not differ.
        if (before.isNull() != after.isNull() || before.toString() != after.toString())
            changed << KyTaskColumns::name(column);
    }
    return changed;
}

void KyChangeCollector::aboutToWrite(const QSqlDatabase& db, const QString& changeType,
                                     const QString& tableName, const QString& uid)
{
    if (uid.isEmpty())
        return;
    QString task;
    if (tableName == kTasks) {
        // A task deleted and inserted again in one transaction already has its state here, and
        // keeps it: before the transaction it did exist.
        task = uid;
        // A new task had no state before.
        if (changeType == QLatin1String("INSERT") && !m_before.contains(task)) {
            m_before.insert(task, TaskState());
            return;
        }
    } else if (tableName == kTaskContexts) {
        // A link about to go or change: its task is known only while it exists.
        task = readLink(db, uid).first;
        // A link about to be inserted has no row yet and leaves here; written() works out its task
        // afterwards.
        if (task.isEmpty())
            return;
        // After a delete the link row can no longer be read, so written() takes the task from
        // here.
        m_linkTask.insert(uid, task);
    } else {
        return;
    }
    if (!m_before.contains(task))
        m_before.insert(task, readTasks(db, { task }).value(task));
}

void KyChangeCollector::written(const QSqlDatabase& db, const QString& changeType,
                                const QString& tableName, const QString& uid)
{
    if (uid.isEmpty())
        return;
    const QString key = changeKey(tableName, uid);
    const auto at = m_changeAt.constFind(key);
    if (at != m_changeAt.constEnd()) {
        // A row inserted and then changed in the same transaction is still new.
        KyChange& change = m_changes[*at];
        // The row keeps its first place and takes the latest type, except that INSERT then UPDATE
        // stays INSERT. UPDATE then DELETE becomes DELETE.
        if (!(change.changeType == QLatin1String("INSERT") && changeType == QLatin1String("UPDATE")))
            change.changeType = changeType;
        return;
    }
    KyChange change;
    change.changeType = changeType;
    change.table = tableName;
    change.uid = uid;
    if (tableName == kTasks) {
        change.taskUid = uid;
        // Told only after the caller's own statement: its state before is unknown.
        if (!m_before.contains(uid))
            m_before.insert(uid, readTasks(db, { uid }).value(uid));
    } else if (tableName == kTaskContexts) {
        change.taskUid = m_linkTask.value(uid);
        if (change.taskUid.isEmpty()) {
            // A new link: its task had every context but this one before.
            const QPair<QString, QString> link = readLink(db, uid);
            change.taskUid = link.first;
            if (!link.first.isEmpty() && !m_before.contains(link.first)) {
                TaskState task = readTasks(db, { link.first }).value(link.first);
                // The link is already in the table, so it is taken out again: with contexts A, B
                // and C now and a new link to C, the state before is A and B.
                task.contexts.removeAll(link.second);
                m_before.insert(link.first, task);
            }
        }
    }
    // The size before the append is the index the new change gets.
    m_changeAt.insert(key, m_changes.size());
    m_changes << change;
}

KyChangeBatch KyChangeCollector::take(const QSqlDatabase& db)
{
    KyChangeBatch batch;
    if (m_changes.isEmpty()) {
        // aboutToWrite() may have kept states for a statement that then changed no row; left here,
        // they would pass for the state before the next transaction.
        clear();
        return batch;
    }
    QStringList tasks;
    for (const KyChange& change : std::as_const(m_changes)) {
        if (change.isTaskChange() && !tasks.contains(change.taskUid))
            tasks << change.taskUid;
    }
    const QHash<QString, TaskState> after = readTasks(db, tasks);
    batch.changes = m_changes;
    for (KyChange& change : batch.changes) {
        if (!change.isTaskChange())
            continue;
        const TaskState was = m_before.value(change.taskUid);
        const TaskState now = after.value(change.taskUid);
        change.projectBefore = was.project;
        change.contextsBefore = was.contexts;
        change.projectAfter = now.project;
        change.contextsAfter = now.contexts;
        // Contexts are compared as sets because the query sets no order. A state that could not be
        // read has exists false, so the change is not reported as columns only. A changed project
        // does not prevent it; the two project fields show that.
        change.columnsOnly = change.table == kTasks && change.changeType == QLatin1String("UPDATE")
            && was.exists && now.exists
            && QSet<QString>(was.contexts.cbegin(), was.contexts.cend())
                == QSet<QString>(now.contexts.cbegin(), now.contexts.cend());
        if (change.columnsOnly)
            change.changedColumns = changedColumns(was, now);
    }
    clear();
    return batch;
}

void KyChangeCollector::clear()
{
    // These go together: m_changeAt holds positions in m_changes and would point past its end if
    // it were kept.
    m_changes.clear();
    m_changeAt.clear();
    m_before.clear();
    m_linkTask.clear();
}
