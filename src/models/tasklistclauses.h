#ifndef TASKLISTCLAUSES_H
#define TASKLISTCLAUSES_H

#include "models/tasklistparams.h"
#include "models/taskliststatement.h"

#include <QString>
#include <QVariantList>

// Puts a task-list statement together clause by clause. Each clause goes in with
// the values its marks bind, so the text and the values cannot drift apart; the
// clauses that every list shares (completed filter, scope bar, protection, task
// types, order) are written once here, over the task columns written with the
// prefix ("" or a table alias such as "nu.").
class TaskListClauses
{
public:
    explicit TaskListClauses(const QString& prefix = QString());

    // Fixed clause text and the values of its '?' marks, in order.
    TaskListClauses& add(const QString& clause, const QVariantList& values = QVariantList());

    // "select count(*) " or "select " and the selectList.
    TaskListClauses& select(bool count, const QString& selectList);
    // Open, completed or all tasks (TaskListParams::CompletedFilter).
    TaskListClauses& completed(int completedFilter);
    // The scope bar: a project (the Inbox with its strays), a context or no context at all.
    TaskListClauses& scope(const TaskListParams& params);
    // Tasks the unlocked protection level may show.
    TaskListClauses& protection(int level);
    // TaskListParams::TypeFilter bits; none or all set: every type.
    TaskListClauses& types(int aidFilter);
    // A sort order of TaskListParams; any other value keeps the order the tasks were made in.
    TaskListClauses& sortedBy(int sortOrder);

    TaskListStatement statement() const { return m_statement; }

    // Whether a task's review date is a date, as its row shows it: a text of a stored
    // date's shape (19 or 25 characters, see KyStoredDates). An empty or unreadable text
    // is no date, as NULL is: in no dated window, but where undated tasks are listed.
    static QString reviewDated(const QString& prefix = QString());
    static QString reviewUndated(const QString& prefix = QString());

private:
    QString m_prefix;
    TaskListStatement m_statement;
};

#endif // TASKLISTCLAUSES_H
