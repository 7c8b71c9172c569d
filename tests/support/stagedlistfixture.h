#ifndef STAGEDLISTFIXTURE_H
#define STAGEDLISTFIXTURE_H

#include "models/tasklistparams.h"

#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class ActionModel;

// Task tables and the checks on a list's rows shared by the tests of long lists read in
// stages and of rows that move or change while shown.
namespace StagedListFixture {

// Enough tasks that the long lists come in several batches: three projects, one of
// them with sub-tasks three levels deep, contexts in several roles on half of the
// tasks, attachments, completed, deleted and repeating tasks, review dates around now.
bool writeFixture(QSqlDatabase db);

// A task table long enough that its lists come in many chunks, whose decorations
// several threads read at once: 2,500 projects, contexts named beyond ASCII on half of
// the tasks in every role (some tasks in two), attachments, sub-tasks, completed tasks.
bool writeLongFixture(QSqlDatabase db, int tasks);

// Moves every task's id past StagedListLoad::LongTaskTable, as in a file that once held
// that many tasks: its lists are then read in stages, however few tasks it holds now.
bool raiseTaskIds(QSqlDatabase db);

// A task table of open tasks the database writes itself, quick at any size: all in
// project "G0" but the last `first` ones, which are flagged, in project "GF", and come
// first in the default order; every thousandth name holds "quartz".
bool writeGeneratedTasks(QSqlDatabase db, int tasks, int first = 0);

// What a row paints beside its stored values.
QString decorationsSeen(const QModelIndex& index);

// Notes each row below index (and index itself) whose decorations differ from those of
// the same task's row in whole.
void noteUndecorated(const ActionModel& whole, const QModelIndex& index, QStringList* wrong);

// The contexts a row paints in the plain role (no role letter), each once in the order
// of its first row, as uid and name: what the scope bar offers, found by asking each row.
QList<QPair<QString, QString>> rowsPlainContexts(const ActionModel& model);

// The projects the rows are shown under, each once in the order of its first row (a
// parent before its sub-tasks), with its name: what the scope bar offers, found by
// asking each row.
QList<QPair<QString, QString>> rowsShownProjects(const ActionModel& model);

// Every row as the user sees it: its place in the tree, its stored values and what it
// paints beside them.
QString rowsSeen(const ActionModel& model);

// A list of every task, open or completed, of the given kind.
TaskListParams listParams(const QString& list, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList);

// Waits for the last batch; false when it did not come.
bool waitUntilLoaded(ActionModel& model);

// Waits for a staged load's first batch and for its threads: the rest of the rows is
// read by then and waits to be taken (a FirstBatchHold keeps it back). False when the
// batch did not come or the load has ended.
bool firstBatchTaken(ActionModel& staged);

} // namespace StagedListFixture

#endif // STAGEDLISTFIXTURE_H
