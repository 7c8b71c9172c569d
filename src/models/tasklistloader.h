#ifndef TASKLISTLOADER_H
#define TASKLISTLOADER_H

#include "models/repeatorderkey.h"
#include "models/taskling.h"
#include "models/tasklistparams.h"
#include "models/taskliststatement.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class KyRepeatWindow;
class KySqlRows;
class RepeatingRowsBeside;
class RepeatSeriesWindows;

// Reads a task list into Taskling nodes and counts the open tasks of a list. Every
// statement comes from TaskListComposer and runs through KySqlRunner; a statement
// that fails leaves the list (or the count) empty and its reason in failureText(). A project list shown as a tree is
// read with one statement and nested in memory, without recursion.
class TaskListLoader
{
public:
    explicit TaskListLoader(const QSqlDatabase& db);

    // Receives rows in the list's order: top-level nodes, each with its sub-task nodes
    // below it, not yet linked to a parent; ownership passes. Answers false to stop.
    using Batches = std::function<bool(QList<Taskling*>& rows)>;

    // Appends the list's rows below parentNode, then, for Review Next Steps with a
    // window start, the repeating tasks that occur in the window and are not below
    // treeRoot yet.
    void load(const TaskListParams& params, Taskling* parentNode, Taskling* treeRoot) const;
    // The same rows handed over in batches as they are read: the first one as soon
    // as a screenful is read, each next one larger up to a few thousand rows, so a
    // long list shows its top early and costs few batches. listed: uids shown already
    // (repeating tasks are not listed twice). With screenfulApart a sorted list's first screenful is read by a
    // statement of its own, which keeps only the first rows of its sort instead of
    // sorting the whole list before its first row comes (but for a list that reads the whole
    // table in an order no index holds, a search: see TaskListComposer::readsFirstRowsApart);
    // it is asked for in a snapshot, so
    // the repeating tasks are then read on this connection too. False when deliver stopped.
    bool stream(const TaskListParams& params, const Batches& deliver, QSet<QString> listed = {},
                bool screenfulApart = false) const;
    // Rows in the first batch of a stream; enough to fill a tall window.
    static constexpr int FirstBatchRows = 100;
    // The open tasks the list shows at params.protectionLevel, each once, whatever its
    // completed filter, structure and scope: the date bar's and the badge's numbers.
    // With series, the repeating tasks that occur in a review window are taken from it,
    // which reads again only the tasks changed since it last answered.
    int count(const TaskListParams& params, RepeatSeriesWindows* series = nullptr) const;

    // Does the list nest sub-tasks under their parents?
    static bool nestsSubtasks(const TaskListParams& params);
    // Does the list end with the repeating tasks that occur in its window?
    static bool addsRepeatingTasks(const TaskListParams& params);
    // One task's stored columns, in the model's column order, as the list load reads
    // them into a node; empty when the task is not there or the read failed.
    QList<QVariant> readTask(const QString& uid) const;
    // Whether the list's statement reads the task, at any level of a project tree;
    // ok false when the read failed.
    bool holds(const TaskListParams& params, const QString& uid, bool* ok) const;
    // How many of the tasks the list's statement reads, in one statement however many
    // they are; ok false when the read failed.
    int countHeld(const TaskListParams& params, const QStringList& uids, bool* ok) const;

    // Why a statement of the last load failed (the database's words); empty when
    // every one succeeded. A failed load is not an empty list.
    QString failureText() const { return m_failureText; }
    // A stream stops reading soon after *stop turns true (the list is no longer wanted),
    // however few rows it hands on meanwhile, and answers false.
    void stopWhen(const std::atomic<bool>* stop) { m_stop = stop; }

private:
    class Sink;
    TaskListStatement listStatement(const TaskListParams& params, bool count) const;
    void noteFailure(const KySqlRows& rows) const;
    bool loadTree(const TaskListParams& params, Sink& sink) const;
    bool loadRows(const TaskListParams& params, Sink& sink, bool screenfulApart) const;
    // passOver: rows at the statement's start that are not read.
    bool readRows(const TaskListStatement& statement, const QString& searchText, Sink& sink,
                  int passOver = 0) const;
    bool addRepeatingTasks(const TaskListParams& params, Sink& sink) const;
    // The same from the rows read beside the list's own.
    bool addRepeatingTasks(const TaskListParams& params, RepeatingRowsBeside& beside, Sink& sink) const;
    // The occurring tasks of ids (sorted) in the list's order, sorted by the database. The
    // series statement tested them: they are read by id alone.
    bool addSortedRepeatingRows(const TaskListParams& params, const QList<qint64>& ids, Sink& sink) const;
    // The occurring tasks of ids in the default order, sorted here; ordered false where a
    // row's sort values are of a kind only SQLite orders (nothing is handed on then).
    bool addRepeatingRowsInOrder(const QList<qint64>& ids, Sink& sink, bool* ordered) const;
    static bool searchMatchesRow(const KySqlRows& rows, const QString& searchText);
    // The open repeating tasks that occur in the counted list's window; with onlyTasks,
    // among those tasks alone. ok false when the statement failed.
    QSet<QString> occurringSeries(const TaskListParams& counted, const QStringList& onlyTasks, bool* ok) const;

    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    QSqlDatabase m_db;
    mutable QString m_failureText;
    const std::atomic<bool>* m_stop = nullptr;
};

#endif // TASKLISTLOADER_H
