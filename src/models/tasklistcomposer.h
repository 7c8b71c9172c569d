#ifndef TASKLISTCOMPOSER_H
#define TASKLISTCOMPOSER_H

#include "models/tasklistparams.h"
#include "models/taskliststatement.h"
#include "storage/kytaskcolumns.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Turns list parameters into the statements that read a task list: the rows,
// their count, and the repeating-task candidates of a review window. One function
// per list kind puts its statement together from TaskListClauses: fixed clause
// text only, every value bound. Runs nothing and keeps no state.
class TaskListComposer
{
public:
    // The database a statement is for. For SQLite, the lists that read most of the task
    // table tell its planner to read the table in its own order; the other form runs on both.
    enum class Database { Any, SQLite };
    static Database databaseOf(const QSqlDatabase& db);

    // The rows of the list (or their number). params.parentUID selects the sub-tasks
    // of that task in a project tree or the Trash.
    static TaskListStatement listStatement(const TaskListParams& params, bool count = false,
                                           Database database = Database::Any);
    // The uid of each row the count statement of the list counts.
    static TaskListStatement uidStatement(const TaskListParams& params, Database database = Database::Any);
    // The first rows of the list (not a count), read without sorting the whole list
    // where an index holds its order.
    static TaskListStatement firstRowsStatement(const TaskListParams& params, int rows,
                                                Database database = Database::Any);
    // Whether a list read in stages reads its first rows apart, by firstRowsStatement: not
    // where the list reads the whole task table in an order no index holds (a search),
    // whose first rows apart would cost a read of the whole table before the rest's.
    static bool readsFirstRowsApart(const TaskListParams& params);
    // The rows of the tasks with these ids, with no other test: the occurring repeating
    // tasks of a window, which its series statement chose already. A sort order (0 to 4)
    // orders them as the list; any other value leaves them in the database's order.
    // withId: the task's id follows the row's columns.
    static TaskListStatement byIdStatement(const QList<qint64>& ids, int sortOrder = -1,
                                           Database database = Database::Any, bool withId = false);
    // The repeating tasks that may occur in the window as (uid, start_dt, end_dt, repeat,
    // id), unordered and read from their own index: what tells whether each occurs. A
    // count asks for the open ones.
    static TaskListStatement repeatSeriesStatement(const QDateTime& windowStart, const QDateTime& windowEnd,
                                                   int protectionLevel,
                                                   int completedFilter = TaskListParams::OpenTasks);
    // The uids of two tasks in the order a list sorted by sortOrder shows them (the
    // task table's own lists' order, the id last): where a row goes among its
    // siblings, ordered by the database itself. The order clause alone is
    // orderClause; a list statement that does not end with it is sorted otherwise.
    static TaskListStatement orderOfTwo(int sortOrder, const QString& first, const QString& second);
    static QString orderClause(int sortOrder);
    // Whether the list's statement selects its rows by their parent links (past its
    // select list, which reads every column).
    static bool selectsByParentLink(const TaskListParams& params);

    // The task columns in the order the row statements select them (uid, name,
    // type, then the others in column order), each with the prefix, a blank at the end.
    static QString rowSelectList(const QString& prefix = QString());
    // Where a task column (KyTaskColumns) sits in a row statement; -1 for none.
    static int statementPosition(int column);
    // A search statement selects the long text "task" after the task columns.
    static constexpr int SearchTaskPosition = KyTaskColumns::TaskColumnCount;
    // The positions of the searched columns in a search statement.
    static const QList<int>& searchPositions();

    // The statement of the rows a fixed list selects (TaskListKind::Rows); a project's
    // for FiledRows.
    static TaskListStatement fixedListStatement(int rows, const TaskListParams& params, bool count);
    // The statements of the fixed lists, each named by its registration in TaskListKind.
    static TaskListStatement trashList(const TaskListParams& params, bool count);
    static TaskListStatement completedList(const TaskListParams& params, bool count);
    static TaskListStatement nextStepsList(const TaskListParams& params, bool count);
    static TaskListStatement overdueList(const TaskListParams& params, bool count);
    static TaskListStatement todayList(const TaskListParams& params, bool count);
    static TaskListStatement thisWeekList(const TaskListParams& params, bool count);
    static TaskListStatement somedayList(const TaskListParams& params, bool count);
    static TaskListStatement flaggedList(const TaskListParams& params, bool count);
    static TaskListStatement everythingList(const TaskListParams& params, bool count);

    // Whether a list, or a count of one, selects by any of these task columns
    // (KyTaskColumns names): a change that touched none of them, nor a task's
    // contexts, moves no count. The change feed's readers ask it.
    static bool selectsBy(const QStringList& columns);

    // The coarse pattern the database filters a search with; the caller decides in full.
    static QString searchPattern(const QString& searchText);
    // UTC as "yyyy-MM-dd HH:mm:ss +0000".
    static QString storedDateText(const QDateTime& dateTime);
};

#endif // TASKLISTCOMPOSER_H
