#ifndef KYCHANGECOLLECTOR_H
#define KYCHANGECOLLECTOR_H

#include "kychangefeed.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What the writes of one transaction changed, gathered for the change feed while
// the transaction runs: each row once, in the order first touched, and for each
// task (its own row, or a link of it to a context) its project and contexts as
// they were before the transaction and as they are at its commit, and for an
// update of its row the columns whose values changed.
//
// The statement path tells it of every write, takes the batch inside the
// transaction just before the commit and publishes it once the commit took;
// a transaction that rolls back clears it, so nothing of it is published.
//
// Its reads only describe a change: a read that fails leaves the batch short of
// a detail, never the write it describes failed.
class KyChangeCollector
{
public:
    // Before a write statement aimed at the row uid of tableName runs: the state
    // of the row's task before the transaction, while the row still leads to it.
    // Rows of other tables, and an empty uid, need nothing.
    void aboutToWrite(const QSqlDatabase& db, const QString& changeType, const QString& tableName,
                      const QString& uid);
    // After a write changed that row. A task row told of only now (its change is
    // logged after the caller's own statement) shows its state after on both sides.
    void written(const QSqlDatabase& db, const QString& changeType, const QString& tableName,
                 const QString& uid);

    bool isEmpty() const { return m_changes.isEmpty(); }
    // Every change told since the last take or clear, each task with its state
    // read now; empties the collector. Called inside the transaction, so that the
    // state after is exactly what the commit makes permanent.
    KyChangeBatch take(const QSqlDatabase& db);
    // Drops everything told: the transaction rolled back, or a new one begins.
    void clear();

    // The reads made to describe changes since the program started.
    static quint64 readCount();

private:
    // A task's project, the contexts it is linked to (in any role) and its values.
    struct TaskState
    {
        bool exists = false;
        QString project;
        QStringList contexts;
        // In KyTaskColumns order.
        QVariantList values;
    };

    static QHash<QString, TaskState> readTasks(const QSqlDatabase& db, const QStringList& uids);
    static QStringList changedColumns(const TaskState& was, const TaskState& now);

    QList<KyChange> m_changes;
    QHash<QString, int> m_changeAt;         // table and uid -> position in m_changes
    QHash<QString, TaskState> m_before;     // task uid -> its state before the transaction
    QHash<QString, QString> m_linkTask;     // uid of a task's context link -> the task
};

#endif // KYCHANGECOLLECTOR_H
