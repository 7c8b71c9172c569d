#ifndef TASKRESCHEDULER_H
#define TASKRESCHEDULER_H

#include <QDateTime>
#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QVariant>

#include "storage/kyundorecord.h"

class ActionModel;
class QAbstractItemView;

// Gives tasks of a loaded list a new review date: one task or many, all in one
// transaction, so that either every task has its new date (with its change-log
// row) or none changed.
class TaskRescheduler
{
public:
    // One stored change: the review date text before and after (null: no date).
    using Change = KyUndoRecord::DateChange;

    explicit TaskRescheduler(ActionModel& model);

    // The rows a command of the view works on: the selected rows, or the
    // current row when none is selected; empty without either.
    static QModelIndexList chosenRows(const QAbstractItemView& view);

    // Stores the date (an invalid one removes the review date) for the task of
    // each row, a task listed twice once. The changes stored, in row order;
    // empty when the database refused any of them and nothing changed.
    QList<Change> reschedule(const QModelIndexList& rows, const QDateTime& date);

private:
    ActionModel& m_model;
};

#endif // TASKRESCHEDULER_H
