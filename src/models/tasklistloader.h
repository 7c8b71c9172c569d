#ifndef TASKLISTLOADER_H
#define TASKLISTLOADER_H

#include "models/tasklistparams.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>

class KyRepeatWindow;
class KySqlRows;
class Taskling;

// Reads a task list into Taskling nodes and counts the open tasks of a list. Every
// statement comes from TaskListComposer and runs through KySqlRunner; a statement
// that fails leaves the list (or the count) empty and its reason in failureText(). A project list shown as a tree is
// read with one statement and nested in memory, without recursion.
class TaskListLoader
{
public:
    explicit TaskListLoader(const QSqlDatabase& db);

    // Appends the list's rows below parentNode, then, for Review Next Steps with a
    // window start, the repeating tasks that occur in the window and are not below
    // treeRoot yet.
    void load(const TaskListParams& params, Taskling* parentNode, Taskling* treeRoot) const;
    // The open tasks the list shows at params.protectionLevel, each once, whatever its
    // completed filter, structure and scope: the date bar's and the badge's numbers.
    int count(const TaskListParams& params) const;

    // Does the list nest sub-tasks under their parents?
    static bool nestsSubtasks(const TaskListParams& params);
    // The 25 column values of the row the rows stand on: texts, null for NULL.
    static QList<QVariant> valuesFromRow(const KySqlRows& rows);
    // A new node (not yet appended) with the values of that row.
    static Taskling* nodeFromRow(const KySqlRows& rows, Taskling* parent);
    // One task's stored columns, in the model's column order, as the list load reads
    // them into a node; empty when the task is not there or the read failed.
    QList<QVariant> readTask(const QString& uid) const;

    // Why a statement of the last load failed (the database's words); empty when
    // every one succeeded. A failed load is not an empty list.
    QString failureText() const { return m_failureText; }

private:
    void noteFailure(const KySqlRows& rows) const;
    void loadTree(const TaskListParams& params, Taskling* parentNode) const;
    void loadRows(const TaskListParams& params, Taskling* parentNode) const;
    void addRepeatingTasks(const TaskListParams& params, Taskling* parentNode,
                           Taskling* treeRoot) const;
    static bool searchMatchesRow(const KySqlRows& rows, const QString& searchText);
    static bool repeatOccursInWindow(const KySqlRows& rows, KyRepeatWindow& window);

    QSqlDatabase m_db;
    mutable QString m_failureText;
};

#endif // TASKLISTLOADER_H
